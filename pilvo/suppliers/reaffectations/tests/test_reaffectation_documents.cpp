// The documents of reaffectations: a validation numbers and stamps only when its document was
// printed, a reprint shows exactly one validation, old and new lines pair up side by side, and two
// users validating (or one validating while the other changes a reaffectation) never share a number.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "pilvo/suppliers/reaffectations/reaffectation_documents.h"
#include "pilvo/suppliers/reaffectations/tests/reaffectation_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"

using namespace qor::pilvo::market;
using namespace qor::pilvo::reaffectations;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// The connection is opened on the first call and stays open until the process ends, so every test
// in the file seeds and reads through the same one. The objects under test are built on the main
// module of each program state instead, and what base() reads back is therefore what they left in
// the database.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

std::int64_t entier(const QString& sql) { return db::ScalarInteger(base(), sql); }
QString texte(const QString& sql) { return db::ScalarString(base(), sql); }

// The texts a page dump prints on the same line (same top) as the first text equal to `texte`.
QStringList memeLigne(const QString& page, const QString& texte) {
    // Lines are grouped by the top exactly as the dump spells it. The "===" separators are skipped
    // without starting a new group, so equal tops on two pages would fall together; the helper
    // suits a document of one page.
    QMap<QString, QStringList> parHauteur;
    QString hauteur;
    for (const QString& ligne : page.split(QLatin1Char('\n'))) {
        const QStringList champs = ligne.simplified().split(QLatin1Char(' '));
        // A line with fewer than six fields cannot hold the four measures, the letters and a text,
        // so it is passed over before champs.at(1) is read as the top.
        if (champs.size() < 6 || ligne.startsWith(QLatin1String("==="))) continue;
        // x, y, width, height (27 characters), the alignment and weight letters, a blank, the text.
        const QString t = ligne.mid(30).trimmed();
        parHauteur[champs.at(1)] << t;
        // Only the first match sets the top. When an amount is printed on several rows, the row
        // returned is the one that comes first in the dump.
        if (hauteur.isEmpty() && t == texte) hauteur = champs.at(1);
    }
    // A text that is not found gives an empty list, on which contains() is false. A check that
    // something is absent from a row therefore means little by itself, which is why the row of the
    // 100 amount is also checked for not being empty.
    return hauteur.isEmpty() ? QStringList() : parHauteur.value(hauteur);
}

const QString kAutreUtilisateur = QStringLiteral(
    "Impossible d'éditer les réaffectations en attente car un autre utilisateur est en train de le faire. "
    "Pensez à rafraîchir votre affichage.");

// Creates reaffectations through saisie, then validates or reprints them through docs, both built
// on the same main module. The preview is replaced by a callback that prints headless into a
// temporary directory, and the tests read the result from three places: the rows in the database,
// DernierDocument() and the text dumps.
class Documents : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_reaffectation_documents");  // the fonts of the printed document
        SeedEstablishments();
    }
    // The rows are seeded again before each test, ahead of the program state and the two modules,
    // so every test starts with no reaffectation. The page header is read for 0750001A, the
    // establishment that owns the fixture rows.
    void SetUp() override {
        SemerReaffectations(base());
        state = std::make_unique<ProgramState>();
        saisie = std::make_unique<TdmReaffectMarche>(*state->dm, state->Context());
        docs = std::make_unique<TdmVisuDocReaffMarche>(*state->dm, state->Context(),
                                                       TEntetePage::Lire(base(), QStringLiteral("0750001A")));
        ASSERT_TRUE(dossier.isValid());
    }
    void TearDown() override {
        // The headless settings are set through a free function by apercu() and would outlast the
        // test, so they are cleared here before the modules go. docs and saisie were built on
        // *state->dm and are released before it.
        report::setHeadless(std::nullopt);
        docs.reset();
        saisie.reset();
        state.reset();
    }
    // Reads the origin as validated and hands its id, lines and market flag back to AjoutReaffect.
    // The surMarche parameter describes the new assignment only; the flag of the origin comes from
    // o.surMarche.
    bool creer(long long liquidation, const TAffectationMarche& nouvelle, bool surMarche = true) {
        TAffectationMarche origine;
        const TInfosMarche o = saisie->LireInfosMarche(liquidation, origine, true);
        return saisie->AjoutReaffect(liquidation, o.affectationId, origine, nouvelle, o.surMarche, surMarche);
    }
    // The preview as the tests run it: headless, printed or closed without printing.
    TApercuReaff apercu(bool imprimer) {
        // The callback keeps its own copy of imprimer but refers to the fixture through this, so
        // it must not outlive the test. The headless settings are set anew at each call, which
        // lets one test mix a closed preview and a printed one.
        return [this, imprimer](report::Report& r) {
            report::setHeadless(report::HeadlessSettings{dossier.path(), imprimer});
            auto doc = r.render();
            report::runHeadless(r, *doc, *report::headless());
            // Counts the previews opened, printed or not. An edition refused before its preview
            // leaves the counter alone, and the tests use this to show that no document was
            // produced.
            ++impressions;
        };
    }
    // The text dump of the n-th print of this test (the headless output numbers its files).
    QString dump(int n, const QString& nom) {
        // "Reaffectations de marches" becomes "-Reaffectations_de_marches.txt", the ending
        // expected of the files of that document.
        const QString suffixe = QLatin1Char('-') + QString(nom).replace(QLatin1Char(' '), QLatin1Char('_')) +
                                QStringLiteral(".txt");
        QStringList fichiers;
        // The first dash of the name must be the one that opens the suffix, so nothing but a
        // prefix without a dash may stand before the document name. Sorting by name puts the files
        // in the order of their numbers.
        for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            if (f.endsWith(suffixe) && f.indexOf(QLatin1Char('-')) == f.size() - suffixe.size()) fichiers << f;
        // n counts from 1. Asking for a print that did not take place fails the test and returns
        // an empty text, rather than reading past the list.
        if (n > fichiers.size()) {
            ADD_FAILURE() << "no dump " << n << " of " << nom.toStdString();
            return {};
        }
        QFile f(dossier.filePath(fichiers.at(n - 1)));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // Gives the numbers in the order of the reaffectation ids, with 0 for those still pending:
    // "0,0,7" is two pending ones followed by one numbered 7.
    QString numeros() {
        return texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY REAFFECTATION_ID) FROM REAFFECTATIONS "
                                    "WHERE ETABLISSEMENT_ID = '0750001A'"));
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmReaffectMarche> saisie;
    std::unique_ptr<TdmVisuDocReaffMarche> docs;
    ScriptedMessageDialog messages;
    // Declared after messages, to which it refers, and so destroyed first.
    ScopedMessageDialog scope{messages};
    QTemporaryDir dossier;
    int impressions = 0;
};

}  // namespace

TEST_F(Documents, AValidationIsNumberedAndStampedOnlyOnceItsDocumentIsPrinted) {
    // An earlier validation that already holds number 7, so the next numbers must be 8 and 9 and
    // not 1 and 2.
    base().Execute("INSERT INTO REAFFECTATIONS (REAFFECTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_VALIDATION) "
                   "VALUES (56999, '0750001A', 7, '2024-01-05 10:00:00')");
    TAffectationMarche a, b;
    Ligne(a, 2, 1, "N", "600");
    Ligne(b, 1, 1, "O", "300");
    ASSERT_TRUE(creer(kLiq11, a));
    ASSERT_TRUE(creer(kLiq13, b));

    // Preview closed without printing: nothing numbered, nothing stamped.
    EXPECT_EQ(docs->Editer(true, QDateTime(), apercu(false)), TIssueEditionReaff::NonImprime);
    // The closed preview did produce a document, yet both new rows keep number 0. Had the numbers
    // been kept before the outcome of the preview was known, this would already read 8 and 9.
    EXPECT_EQ(numeros(), QStringLiteral("0,0,7"));
    EXPECT_EQ(entier("SELECT COUNT(*) FROM REAFFECTATIONS WHERE NUMERO = 0 AND DATE_VALIDATION IS NULL"), 2);

    // Printed: the numbers follow the highest one, in creation order, with one date-time (the old
    // validation's row has the highest id).
    EXPECT_EQ(docs->Editer(true, QDateTime(), apercu(true)), TIssueEditionReaff::Imprime);
    EXPECT_EQ(numeros(), QStringLiteral("8,9,7"));
    EXPECT_EQ(entier("SELECT COUNT(DISTINCT DATE_VALIDATION) FROM REAFFECTATIONS WHERE NUMERO IN (8, 9)"), 1);
    EXPECT_EQ(texte("SELECT DATE(MAX(DATE_VALIDATION)) FROM REAFFECTATIONS"), QStringLiteral("2024-03-15"));
    // The closed preview left a dump as well, so the printed document is the second one.
    const QString imprime = dump(2, QStringLiteral("Reaffectations de marches"));
    EXPECT_TRUE(imprime.contains(QStringLiteral("REAFFECTATIONS DE MARCHE du 15/03/2024"))) << imprime.toStdString();
    EXPECT_TRUE(imprime.contains(QStringLiteral("PAPETERIE DUPONT")));

    // The pending node comes first, then one node per validation with the latest ahead: 15 March
    // 2024 before 5 January 2024. The indexes used below depend on this order.
    const TArbreReaff arbre = docs->ConstruireArbre();
    ASSERT_EQ(arbre.enfants.size(), 3u);
    EXPECT_EQ(arbre.enfants[0].texte, QStringLiteral("en attente"));
    EXPECT_EQ(arbre.enfants[1].texte, QStringLiteral("validées le 15/03/2024"));
    EXPECT_EQ(arbre.enfants[2].texte, QStringLiteral("validées le 05/01/2024"));

    // "Rééditer" prints exactly that validation and writes nothing.
    messages.Clear();
    // The date-time carried by the tree node is what selects the validation to reprint; for a new
    // validation an invalid QDateTime is passed instead.
    EXPECT_EQ(docs->Editer(false, arbre.enfants[1].noeud.DateValidation, apercu(true)), TIssueEditionReaff::Imprime);
    QStringList vus;
    for (const auto& l : docs->DernierDocument().lignes) vus << l.numero;
    // A reaffectation may fill several lines of the document, each with the same number, so
    // repeats are removed before comparing. Number 7, validated on another date, must not appear.
    vus.removeDuplicates();
    EXPECT_EQ(vus, (QStringList{QStringLiteral("8"), QStringLiteral("9")}));
    EXPECT_EQ(numeros(), QStringLiteral("8,9,7"));
    EXPECT_TRUE(dump(3, QStringLiteral("Reaffectations de marches")).contains(QStringLiteral("du 15/03/2024")));

    // Nothing left to validate.
    EXPECT_EQ(docs->Editer(true, QDateTime(), apercu(true)), TIssueEditionReaff::AucuneReaffectation);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Il n'y a aucune reaffectation en attente d'édition."));
    // Three previews: the closed one, the printed one and the reprint. The last call stops at its
    // message without opening a fourth.
    EXPECT_EQ(impressions, 3);
}

TEST_F(Documents, OldAndNewLinesPairUpSideBySide) {
    // 11: three old lines become one; 12: one old line becomes three.
    base().Execute("DELETE FROM LIQUIDATION_SUR_MARCHE");
    // With entry 1 (FOUR1 x MAPA), these give the three old lines of liquidation 11: FOUR1 x AO is
    // entry 2 and ENTR1 x MAPA is entry 3.
    base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (2, '0750001A', 1, 2), (3, '0750001A', 2, 1)");
    // The fixture has liquidation 12 off the nomenclature; it needs the flag 'O' for its old line
    // to belong to a market assignment.
    base().Execute("UPDATE LIQUIDATIONS_AFFECTATIONS SET MARCHE = 'O' WHERE LIQUIDATION_AFFECTATION_ID IN (57011, 57012)");
    // The old lines add up to the amounts of their liquidations: 200 + 150 + 250 = 600 for 11, and
    // 400 for 12.
    base().Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                   "VALUES (57011, 1, 'O', 200), (57011, 2, 'O', 150), (57011, 3, 'N', 250), (57012, 1, 'O', 400)");
    TAffectationMarche une, trois;
    Ligne(une, 2, 2, "N", "600");
    Ligne(trois, 1, 2, "O", "100");
    Ligne(trois, 2, 1, "N", "100");
    Ligne(trois, 2, 2, "O", "200");
    ASSERT_TRUE(creer(kLiq11, une));
    ASSERT_TRUE(creer(kLiq12, trois));
    ASSERT_EQ(docs->Editer(true, QDateTime(), apercu(true)), TIssueEditionReaff::Imprime);

    const auto& lignes = docs->DernierDocument().lignes;
    // Each side is sorted by heading code then procedure, whatever the order of entry, and the two
    // are paired by rank. The new lines of 12 were entered as FOUR1 AO, ENTR1 MAPA, ENTR1 AO and
    // come out as ENTR1 AO, ENTR1 MAPA, FOUR1 AO. The longer side sets the number of rows, three
    // in both cases, and the shorter one is filled with a single blank, not an empty text.
    struct Attendu {
        const char* liquidation;
        const char* codeD;
        const char* libelD;
        const char* montantD;
        const char* codeR;
        const char* libelR;
        const char* montantR;
    } attendus[] = {
        {"11", "ENTR1", "MAPA", "250.00", "ENTR1", "AO", "600.00"},
        {"11", "FOUR1", "AO", "150.00", " ", " ", " "},
        {"11", "FOUR1", "MAPA", "200.00", " ", " ", " "},
        {"12", "FOUR1", "MAPA", "400.00", "ENTR1", "AO", "200.00"},
        {"12", " ", " ", " ", "ENTR1", "MAPA", "100.00"},
        {"12", " ", " ", " ", "FOUR1", "AO", "100.00"},
    };
    // Must stop the test on a difference, since the loop indexes attendus by the position in
    // lignes.
    ASSERT_EQ(lignes.size(), std::size(attendus));
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& a = attendus[i];
        EXPECT_EQ(lignes[i].liquidation, QString::fromLatin1(a.liquidation));
        EXPECT_EQ(lignes[i].codeD, QString::fromLatin1(a.codeD));
        EXPECT_EQ(lignes[i].libelD, QString::fromLatin1(a.libelD));
        EXPECT_EQ(lignes[i].montantD, QString::fromLatin1(a.montantD));
        EXPECT_EQ(lignes[i].codeR, QString::fromLatin1(a.codeR));
        EXPECT_EQ(lignes[i].libelR, QString::fromLatin1(a.libelR));
        EXPECT_EQ(lignes[i].montantR, QString::fromLatin1(a.montantR));
    }
    // In the printed page the supplier shows once per reaffectation, the forecast flags as words, and
    // each new line stands beside the old line it pairs with.
    const QString page = dump(1, QStringLiteral("Reaffectations de marches"));
    // The document lines hold plain amounts such as "250.00" while the page shows them formatted,
    // so the text to look for goes through MontantToStr.
    const QStringList ligne250 = memeLigne(page, MontantToStr(*Currency::parse(QStringLiteral("250"))));
    EXPECT_TRUE(ligne250.contains(MontantToStr(*Currency::parse(QStringLiteral("600"))))) << page.toStdString();
    EXPECT_TRUE(ligne250.contains(QStringLiteral("non EPA")));
    EXPECT_FALSE(memeLigne(page, MontantToStr(*Currency::parse(QStringLiteral("150"))))
                     .contains(MontantToStr(*Currency::parse(QStringLiteral("600")))));
    const QStringList ligne400 = memeLigne(page, MontantToStr(*Currency::parse(QStringLiteral("400"))));
    EXPECT_TRUE(ligne400.contains(MontantToStr(*Currency::parse(QStringLiteral("200")))));
    EXPECT_TRUE(ligne400.contains(QStringLiteral("INFORMATIQUE MARTIN")));
    // Two rows print 100, both new lines of liquidation 12 below its first row. Either one must
    // carry neither the old 400 nor the supplier.
    const QStringList ligne100 = memeLigne(page, MontantToStr(*Currency::parse(QStringLiteral("100"))));
    EXPECT_FALSE(ligne100.isEmpty());
    EXPECT_FALSE(ligne100.contains(MontantToStr(*Currency::parse(QStringLiteral("400")))));
    EXPECT_FALSE(ligne100.contains(QStringLiteral("INFORMATIQUE MARTIN")));
    // Each supplier has three rows in this document, so a count of one shows that the repeated
    // values were left out.
    EXPECT_EQ(page.count(QStringLiteral("PAPETERIE DUPONT")), 1) << page.toStdString();
    EXPECT_EQ(page.count(QStringLiteral("INFORMATIQUE MARTIN")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("non EPA")));
    EXPECT_TRUE(page.contains(QStringLiteral("Ancienne affectation")));
}

TEST_F(Documents, ThePendingListPrintsItsSelectionAndWritesNothing) {
    TAffectationMarche a, b;
    Ligne(a, 2, 1, "N", "600");
    Ligne(b, 1, 1, "O", "300");
    ASSERT_TRUE(creer(kLiq11, a));
    ASSERT_TRUE(creer(kLiq13, b));
    // Selection 1 filters on the service, here 57002, which is ENSEI. The text passed beside it is
    // only what the page prints as its selection; the filter does the choosing.
    ASSERT_TRUE(docs->ImprimerEnAttente(saisie->ConstruireFiltreEdition(1, QStringLiteral("57002"), 0),
                                        QStringLiteral("Service ENSEI - Enseignement"), apercu(true)));
    const QString page = dump(1, QStringLiteral("Reaffectations de marches en attente"));
    EXPECT_TRUE(page.contains(QStringLiteral("REAFFECTATIONS DE MARCHE EN ATTENTE"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Service ENSEI - Enseignement")));
    EXPECT_TRUE(page.contains(QStringLiteral("Liquidation")));
    // Of the two pending reaffectations, 11 is on ADMIN and drops out. 13 has no old assignment at
    // all and still gets its line.
    ASSERT_EQ(docs->DernierDocument().lignes.size(), 1u);
    EXPECT_EQ(docs->DernierDocument().lignes[0].liquidation, QStringLiteral("13"));
    EXPECT_EQ(numeros(), QStringLiteral("0,0"));
    // A selection with nothing pending: the refresh warning, no print.
    EXPECT_FALSE(docs->ImprimerEnAttente(saisie->ConstruireFiltreEdition(2, QStringLiteral("57003"), 0), QString(),
                                         apercu(true)));
    EXPECT_EQ(messages.Last().text, QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre "
                                                   "utilisateur.\rVeuillez rafraîchir votre affichage (F5)"));
    // The empty selection was refused before its preview, so only the first list counts.
    EXPECT_EQ(impressions, 1);
}

TEST_F(Documents, TwoUsersNeverShareANumberNorChangeWhatIsBeingValidated) {
    TAffectationMarche a, b;
    Ligne(a, 2, 1, "N", "600");
    Ligne(b, 1, 1, "O", "300");
    ASSERT_TRUE(creer(kLiq11, a));
    ASSERT_TRUE(creer(kLiq13, b));

    // The second user, on a connection of his own that gives up on a lock after one second.
    auto mainB = std::make_unique<TdmMain>();
    mainB->SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
    mainB->OpenConnection(TestDatabase::Instance().AppParams());
    // Both users run in this one thread, the second inside the preview of the first. A lock held
    // by the first cannot be released while the second waits for it, so the wait has to end by
    // itself, and soon.
    mainB->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    SetDmMain(state->dm.get());
    TdmVisuDocReaffMarche docsB(*mainB, state->Context(), TEntetePage::Lire(base(), QStringLiteral("0750001A")));
    TdmReaffectMarche saisieB(*mainB, state->Context());

    TAffectationMarche origineB, enAttenteB, modifiee;
    // The second user reads the origin and the pending lines before the validation begins. These
    // copies are used again after it, when they describe a state that has gone.
    const TInfosMarche oB = saisieB.LireInfosMarche(kLiq11, origineB, true);
    const TInfosMarche pB = saisieB.LireInfosMarche(kLiq11, enAttenteB, false);
    Ligne(modifiee, 1, 2, "N", "600");
    // EtatCompteurs covers the totals, the chain and the row counts but not the numbers. It must
    // therefore stay the same through the validation itself, while numeros() shows what the
    // validation wrote.
    const QString avant = EtatCompteurs(base());

    // Both results start with the value the test does not expect, so a preview that was never
    // called could not pass for a refusal.
    TIssueEditionReaff issueB = TIssueEditionReaff::Imprime;
    bool modifB = true;
    auto imprimerA = apercu(true);
    // While the first user's document is in the preview, the second one validates and modifies.
    const auto issueA = docs->Editer(true, QDateTime(), [&](report::Report& r) {
        // Both attempts come before the first user's document is printed, so they meet a
        // validation that is still open. The edition is refused with its own message; the
        // modification fails with the general error.
        issueB = docsB.Editer(true, QDateTime(), apercu(true));
        modifB = saisieB.ModifReaffect(pB.affectationId, modifiee, enAttenteB, true);
        imprimerA(r);
    });
    EXPECT_EQ(issueA, TIssueEditionReaff::Imprime);
    EXPECT_EQ(issueB, TIssueEditionReaff::Concurrence);
    EXPECT_FALSE(modifB);
    ASSERT_GE(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, kAutreUtilisateur);
    EXPECT_EQ(messages.Messages()[1].text, QStringLiteral("Erreur lors de la modification d'une réaffectation : consultez "
                                                          "le Log pour avoir plus de détails sur le problème rencontré."));
    EXPECT_EQ(numeros(), QStringLiteral("1,2"));
    EXPECT_EQ(EtatCompteurs(base()), avant);

    // Once the first one committed: nothing left for the second, whose deletion is refused too.
    messages.Clear();
    EXPECT_EQ(docsB.Editer(true, QDateTime(), apercu(true)), TIssueEditionReaff::AucuneReaffectation);
    EXPECT_FALSE(saisieB.EstEnAttente(entier("SELECT MIN(REAFFECTATION_ID) FROM REAFFECTATIONS")));
    // The ids and lines are those read before the validation. The refusal must come from the state
    // of the reaffectation in the database, since the copies still match the lines stored.
    EXPECT_FALSE(saisieB.SuppReaffect(oB.affectationId, pB.affectationId, origineB, enAttenteB, oB.surMarche, pB.surMarche));
    EXPECT_FALSE(saisieB.ModifReaffect(pB.affectationId, modifiee, enAttenteB, true));
    EXPECT_EQ(numeros(), QStringLiteral("1,2"));
    EXPECT_EQ(EtatCompteurs(base()), avant);
    // Only the first user's document reached a preview; the two callbacks given to the second user
    // were never run.
    EXPECT_EQ(impressions, 1);
}
