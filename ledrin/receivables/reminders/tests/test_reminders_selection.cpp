// The reminders' selection by kind and choice: a receivable is due for a step while its highest
// recorded step is below it ("En attente") or equal to it ("Edité"); settled, out-of-range and
// direct-debit pupil receivables are left out; a print that did not go out records nothing; a
// printed one records one step per receivable, so that nothing is left to remind; over 2 000
// receivables nothing is printed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/reminders/reminders_selection.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace receivables_test;
using namespace qor::ledrin::reminders;
using qor::Currency;

namespace {

// The tests run the wizard's data module on the test base. Receivables are created through
// TdmCreances and adjusted by SQL, RechercherCreances lists those due, and Editer records a step
// once its callback says the print went out; a new search then shows the effect.
// EDITIONS_CONTENTIEUX is the state they turn on, since its highest step decides which list a
// receivable is in. SetUp must come first: it provides the accounts the helpers use and the
// deposit account without which Editer shows nothing.
class Selection : public ::testing::Test {
  protected:
    void SetUp() override {
        comptes = PreparerBase();
        // INSERT IGNORE leaves the steps already present alone, as this runs again before each
        // test.
        for (int e = 1; e <= 5; ++e)
            Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (%1, 'Etape %1')").arg(e));
        // The college's deposit account: without one no document prints.
        Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990050"));
        // The id is fixed, so the row left by the previous test is removed before this one goes
        // in.
        Sql(QStringLiteral(
            "INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR) VALUES "
            "(990050, '0750002B', '10071750000000100001122', 'T')"));
        // The link is set on both sides: the account names the college and the college names the
        // account.
        Sql(QStringLiteral(
            "UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990050 WHERE ETABLISSEMENT_ID = '0750002B'"));
    }
    // Creates a receivable of 100 through the module, so that its version and number exist as in
    // the program, then forces by SQL what a test wants to vary. A `realise` of 100 therefore
    // settles it, and a null `eleve` leaves it without a pupil.
    std::int64_t creance(const char* reference, const char* origine, long long compte, const char* date, int realise = 0,
                         const char* eleve = nullptr) {
        qor::ledrin::receivables::TdmCreances dm(*poste.dm, College());
        qor::ledrin::receivables::SaisieCreance s;
        s.etablissementId = QString::fromLatin1(kCollege);
        // The origin only serves for the creation; the UPDATE below replaces it with the one asked
        // for.
        s.origine = QStringLiteral("2");
        s.compteId = compte;
        s.montant = Currency::fromUnits(100);
        s.reference = QString::fromLatin1(reference);
        s.debiteur = QStringLiteral("M. MARTIN");
        const auto id = dm.CreerCreance(s);
        // The two-string arg() fills %1 and %2 at once, and the next calls take %3, %4 and %5 in
        // turn. %4 has no quotes in the statement because its value brings them itself, or is the
        // bare word NULL.
        Sql(QStringLiteral("UPDATE CREANCES SET ORIGINE = '%1', DATE_CREANCE = '%2', MONTANT_REALISE = %3, NUMERO_ELEVE = %4 "
                           "WHERE CREANCE_ID = %5")
                .arg(QString::fromLatin1(origine), QString::fromLatin1(date))
                .arg(realise)
                .arg(eleve ? QStringLiteral("'%1'").arg(QString::fromLatin1(eleve)) : QStringLiteral("NULL"))
                .arg(id));
        return id;
    }
    // The step row takes the receivable's id as its own, so call this once per receivable: a
    // second call would repeat the id.
    void etape(std::int64_t id, int e) {
        Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                           "DATE_EDITION) VALUES (%1, %1, %2, '2018-05-02')").arg(id).arg(e));
    }
    // An account of 0 stands for comptes.divers. The dates cover the first half of 2018, which is
    // what puts a receivable of 1 December 2017 out of range.
    CriteresRelance criteres(bool enAttente, int genre, const char* origine = "2", long long compte = 0) const {
        CriteresRelance c;
        c.enAttente = enAttente;
        c.genre = genre;
        c.etablissementId = QString::fromLatin1(kCollege);
        c.origine = QString::fromLatin1(origine);
        c.compteId = compte ? compte : comptes.divers;
        c.debut = QDate(2018, 1, 1);
        c.fin = QDate(2018, 6, 30);
        return c;
    }
    // Gives each line as reference/highest step in the order of the list, such as "A/0 B/1", so
    // comparing the string checks selection, step and order together.
    static QString references(const std::vector<LigneRelance>& l) {
        QStringList r;
        for (const auto& x : l) r << x.impression.reference + QLatin1Char('/') + QString::number(x.etape);
        return r.join(QLatin1Char(' '));
    }
    Comptes comptes;
    Poste poste;
};

}  // namespace

TEST_F(Selection, ByKindAndChoiceThenRecordedOncePrinted) {
    creance("A", "2", comptes.divers, "2018-03-01");
    const auto b = creance("B", "2", comptes.divers, "2018-03-02");
    etape(b, 1);
    creance("C SOLDEE", "2", comptes.divers, "2018-03-03", 100);
    creance("D HORS DATES", "2", comptes.divers, "2017-12-01");
    TdmAssistEditRelancesContentieux dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    // A has no step and B has step 1. For kind 1, B is no longer waiting (1 is not below 1) but
    // counts as printed (1 equals 1); for 2, 4 and 5 both wait. Earlier steps need not have been
    // done: A is listed for step 5 with none recorded. C, settled, and D, out of range, appear
    // nowhere.
    const struct {
        bool enAttente;
        int genre;
        const char* attendu;
    } cas[] = {
        {true, 1, "A/0"}, {false, 1, "B/1"}, {true, 2, "A/0 B/1"}, {true, 4, "A/0 B/1"}, {false, 2, ""}, {true, 5, "A/0 B/1"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(references(dm.RechercherCreances(criteres(c.enAttente, c.genre))), QString::fromLatin1(c.attendu))
            << c.enAttente << ' ' << c.genre;
    // Another user's establishment selects nothing.
    TdmAssistEditRelancesContentieux autre(*poste.dm, College(), {QString::fromLatin1(kAgence)});
    EXPECT_TRUE(autre.RechercherCreances(criteres(true, 1)).empty());

    const auto lignes = dm.RechercherCreances(criteres(true, 1));
    // The callback answers that nothing went out, so the one row counted next is still the step
    // given to B at the start.
    EXPECT_FALSE(dm.Editer(criteres(true, 1), 0, lignes, [] { return false; }));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX")), 1);
    const auto standard = Entier(QStringLiteral("SELECT LETTRE_RELANCE_ID FROM LETTRES_RELANCES WHERE LIBELLE = 'STANDARD'"));
    // `lignes` holds A alone, so one row is added. Its date is 15 June 2018, the day the letters
    // carry too, not the computer's.
    EXPECT_TRUE(dm.Editer(criteres(true, 1), standard, lignes, [] { return true; }));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX WHERE ETAPE_CONTENTIEUX_ID = 1 AND "
                                    "DATE_EDITION = '2018-06-15' AND LETTRE_RELANCE_ID = %1").arg(standard)),
              1);
    EXPECT_TRUE(dm.RechercherCreances(criteres(true, 1)).empty());  // nothing left to remind
    // A reprint records nothing.
    EXPECT_TRUE(dm.Editer(criteres(false, 1), standard, dm.RechercherCreances(criteres(false, 1)), [] { return true; }));
    // Two rows remain after the reprint: B's from the start and A's from the print.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX")), 2);

    // The notice sent outside the suite: step 3, dated, and the bailiff's letters dated by it.
    dm.MajDateEnvoiAvis(b, QDate(2018, 6, 1));
    const auto avis = dm.RechercherCreances(criteres(true, 4));
    ASSERT_EQ(avis.size(), 2u);
    EXPECT_EQ(avis[1].etape, 3);
    // The date is returned twice: on the line for the list, and in `impression` for the letter.
    EXPECT_EQ(avis[1].dateEnvoiAvis, QDate(2018, 6, 1));
    EXPECT_EQ(avis[1].impression.dateAvis, QDate(2018, 6, 1));

    // Over 2 000 receivables: nothing printed, nothing recorded.
    bool imprime = false;
    // 2001 copies of one line, the smallest number refused. `lignes` was read before A was
    // printed, so it still has a first line.
    const std::vector<LigneRelance> trop(kMaxCreancesRelancees + 1, lignes.front());
    // The flag tells a refusal before printing from a failed print: both return false, but here
    // the callback must not even be called.
    EXPECT_FALSE(dm.Editer(criteres(true, 2), 0, trop, [&] { imprime = true; return true; }));
    EXPECT_FALSE(imprime);
}

// A pupil whose debtor pays the school fees by direct debit is not reminded; another one is.
TEST_F(Selection, DirectDebitPupilsAreLeftOut) {
    // Pupils go before the debtors they point to, and the inserts below run the other way round.
    Sql(QStringLiteral("DELETE FROM ELEVES WHERE ELEVE_ID IN (990012, 990013)"));
    Sql(QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID IN (990012, 990013)"));
    // Debtor 990012 accepts direct debit from 1 January 2018; debtor 990013 does not and has no
    // starting date.
    Sql(QStringLiteral("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM, OK_POUR_PRELEVER, DEBUT_PRELEV) VALUES "
                       "(990012, '0750002B', 'PRELEVE', 'O', '2018-01-01'), (990013, '0750002B', 'GUICHET', 'N', NULL)"));
    Sql(QStringLiteral("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, DEBITEUR_ID) VALUES "
                       "(990012, '0750002B', '00012', 'PRELEVE', 990012), (990013, '0750002B', '00013', 'GUICHET', 990013)"));
    // Pupil 00012 has two receivables on either side of that date. The one of 1 March 2018 is left
    // to the direct debit, while the one of 1 October 2017 came before it and is still reminded.
    creance("PENSION PRELEVEE", "1", comptes.frais, "2018-03-01", 0, "00012");
    creance("PENSION GUICHET", "1", comptes.frais, "2018-03-01", 0, "00013");
    creance("PENSION AVANT PRELEVEMENT", "1", comptes.frais, "2017-10-01", 0, "00012");
    TdmAssistEditRelancesContentieux dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    // Origin and account must be those of the pupils' receivables, and the start goes back to
    // September 2017, as the default of 1 January 2018 would hide the October one for the wrong
    // reason.
    CriteresRelance c = criteres(true, 1, "1", comptes.frais);
    c.debut = QDate(2017, 9, 1);
    // The receivable created last comes first: the list does not follow the order of creation.
    EXPECT_EQ(references(dm.RechercherCreances(c)), "PENSION AVANT PRELEVEMENT/0 PENSION GUICHET/0");
}

// Two users print the same friendly reminders: the second records its steps between the first one's
// reading of what was recorded and its inserts. Each receivable keeps one step-1 row and both prints
// are told as recorded.
TEST_F(Selection, TwoUsersPrintingTheSameRemindersRecordTheStepOnce) {
    const auto a = creance("A", "2", comptes.divers, "2018-03-01");
    const auto b = creance("B", "2", comptes.divers, "2018-03-02");
    TdmAssistEditRelancesContentieux premier(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    Poste autre;
    TdmAssistEditRelancesContentieux second(*autre.dm, College(), {QString::fromLatin1(kCollege)});
    // Both lists are read before either user prints, so each still shows A and B as due.
    const auto lignes = premier.RechercherCreances(criteres(true, 1));
    ASSERT_EQ(lignes.size(), 2u);
    const auto lignesSecond = second.RechercherCreances(criteres(true, 1));
    ASSERT_EQ(lignesSecond.size(), 2u);
    bool secondEnregistre = false;
    int lectures = 0;
    // The second user's print happens inside the first one's recording, after the first has read
    // that no step exists. The counter lets it act at the first reading only, however often the
    // hook is called.
    premier.SetApresLecture([&] {
        if (++lectures > 1) return;
        // Only B, the last line, is recorded by the second user. The first must then insert A and
        // put up with B being already there, so both outcomes are met in a single call.
        secondEnregistre = second.Editer(criteres(true, 1), 0, {lignesSecond.back()}, [] { return true; });
    });
    EXPECT_TRUE(premier.Editer(criteres(true, 1), 0, lignes, [] { return true; }));
    EXPECT_TRUE(secondEnregistre);
    // One row each: A's from the first user, B's from the second.
    for (const auto id : {a, b})
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX WHERE CREANCE_ID = %1 AND "
                                        "ETAPE_CONTENTIEUX_ID = 1").arg(id)),
                  1)
            << id;
    EXPECT_TRUE(premier.RechercherCreances(criteres(true, 1)).empty());

    // The notice's date of sending entered on both workstations: one step-3 row, the last date.
    second.MajDateEnvoiAvis(a, QDate(2018, 6, 1));
    // The other workstation has already made the step-3 row, so this call has to move its date
    // from 1 to 2 June instead of adding a row.
    premier.MajDateEnvoiAvis(a, QDate(2018, 6, 2));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX WHERE CREANCE_ID = %1 AND "
                                    "ETAPE_CONTENTIEUX_ID = 3").arg(a)),
              1);
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_EDITION FROM EDITIONS_CONTENTIEUX WHERE CREANCE_ID = %1 AND "
                                   "ETAPE_CONTENTIEUX_ID = 3").arg(a)),
              QStringLiteral("2018-06-02"));
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

namespace {

// The letters are laid out with the fonts of a graphical application, as the program runs them.
void appGui() {
    // Does nothing once an application exists, so it can be called from several places. argc and
    // argv are static because Qt refers to them for as long as the application lives.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_reminders_selection";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
}

// Returns one string per page with the white space reduced to single spaces, which lets an address
// printed on several lines be looked for as one phrase.
QStringList pagesPdf(qor::report::Report& r, const QString& pdf) {
    appGui();
    qor::report::writePdf(*r.render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // If pdftotext does not run or finish, nothing is read and the list stays short, which the
    // page counts asserted after each call catch.
    p.waitForFinished(60000);
    QStringList l;
    // The form feed closing the last page would otherwise leave an empty extra page.
    for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts))
        l << page.simplified();
    return l;
}

}  // namespace

// The letters of pupils' receivables as the wizard prints them from the base: the agency's header
// and the establishment they are about, the extract of the enforceable orders with the origin, the
// class and the trip or the quarter, and, the establishment being paid online, only the block with
// the online payment; the authorisation's nature gives reference, number and nature.
TEST_F(Selection, TheLetterShowsTheAgencyTheExtractAndTheOnlinePayment) {
    // Called here and not left to pagesPdf, because the letters are created before pagesPdf runs.
    appGui();
    Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990050"));
    // Replaces the account made by SetUp with one that has an IBAN and a BIC, which the payment
    // blocks below print.
    Sql(QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, IBAN, BIC) VALUES "
                       "(990050, '0750002B', '10071750000000100001122', 'FR7610071750000000100001122', 'TRPUFRP1')"));
    // Online payment is switched on for the establishment here and for the account just below.
    // Switching it off for the establishment alone is enough, further on, to bring the plain block
    // back.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990050, TELEPAIEMENT = 'O', CHEF_ETABLISSEMENT = 'MME LEROY' "
                       "WHERE ETABLISSEMENT_ID = '0750002B'"));
    // Address and accounting officer are set on the agency, not on the college: the college's
    // letters carry the agency's header.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET ADRESSE1 = '3 RUE DES ECOLES', CODE_POSTAL = '75005', "
                       "LIBELLE_COMPTABLE = 'AGENT COMPTABLE', COMPTABLE = 'M. DURAND' WHERE ETABLISSEMENT_ID = '0750001A'"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = %1").arg(comptes.frais));
    const auto voyage = creance("VOYAGE", "1", comptes.frais, "2018-03-01");
    const auto pension = creance("PENSION", "1", comptes.frais, "2018-03-02");
    // One receivable gets a trip's title and the other a quarter, so each page shows one of the
    // two lines and must do without the other.
    Sql(QStringLiteral("UPDATE CREANCES SET NATURE = 'ROME 2018' WHERE CREANCE_ID = %1").arg(voyage));
    Sql(QStringLiteral("UPDATE CREANCES SET TRIMESTRE_ID = 2 WHERE CREANCE_ID = %1").arg(pension));
    // The class is kept on the versions. Without a WHERE clause the update reaches those of both
    // receivables.
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET DIVISION_ELEVE = '3EME B'"));
    TdmAssistEditRelancesContentieux dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    const auto lignes = dm.RechercherCreances(criteres(true, 1, "1", comptes.frais));
    ASSERT_EQ(lignes.size(), 2u);
    std::vector<CreanceRelancee> creances;
    for (const auto& l : lignes) creances.push_back(l.impression);
    // Loaded while online payment is on. The later changes to the base do not reach `s`, which is
    // used again for the authorisations.
    const Signataire s = dm.ChargerSignataire(QString::fromLatin1(kCollege));
    QTemporaryDir dossier;
    auto lettres = CreerLettresRelance(creances, GenreLettre::RelanceAmiable, QStringLiteral("Nous vous rappelons votre dette."), s);
    EXPECT_EQ(lettres->documentName(), QStringLiteral("Relances amiables"));
    EXPECT_EQ(lettres->title(), QString::fromUtf8("Aperçu avant impression de relance amiable"));
    const QStringList p = pagesPdf(*lettres, dossier.filePath(QStringLiteral("lettres.pdf")));
    ASSERT_EQ(p.size(), 2);
    // The label is read from the base instead of being written here. It must not be empty, or the
    // search for it after "Créance " would prove nothing.
    const QString origine = Texte(QStringLiteral("SELECT PAR_VALEUR FROM PARAMETRES WHERE PAR_TYPE = 'ORIGINE' AND PAR_CODE = '1'"));
    ASSERT_FALSE(origine.isEmpty());
    // Pages follow the order of `lignes`. Whatever that order, `premier` becomes the trip's page
    // and `second` the quarter's.
    const QString premier = lignes[0].impression.reference == QLatin1String("PENSION") ? p[1] : p[0];
    const QString second = premier == p[0] ? p[1] : p[0];
    // creances[0] may be the other page's receivable, so only the first four characters of its
    // number are compared.
    for (const QString& attendu :
         {QStringLiteral("Agence comptable : LYCEE AGENCE 3 RUE DES ECOLES 75005 PARIS"), QStringLiteral("Etablissement : COLLEGE VOLTAIRE"),
          QStringLiteral("PARIS, Le 15/06/2018 L'Agent comptable à M. MARTIN"), QString::fromUtf8("Extrait du bordereau ordres exécutoires"),
          QString::fromUtf8("Créance ") + origine, QString::fromUtf8("N° Créance ") + creances[0].numero.left(4),
          QString::fromUtf8("Référence VOYAGE"), QStringLiteral("Division 3EME B"), QString::fromUtf8("Intitulé du voyage ROME 2018"),
          QStringLiteral("BIC : TRPUFRP1 IBAN : FR7610071750000000100001122"),
          // (the "fi" of "identifiant" may come out as one ligature)
          QString::fromUtf8("4 - Par carte bancaire via le téléservice de paiement en ligne avec votre identi")})
        EXPECT_TRUE(premier.contains(attendu)) << attendu.toStdString() << "\n" << premier.toStdString();
    EXPECT_FALSE(premier.contains(QStringLiteral("Compte : "))) << premier.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Trimestre 2"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("voyage"))) << second.toStdString();

    // Without the online payment, the plain block with the account: BIC and IBAN in fours under
    // SEPA, else the bank identifier.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'N' WHERE ETABLISSEMENT_ID = '0750002B'"));
    // The setting belongs to the whole base, so its value is kept here and put back after the
    // loop.
    const QString sepa = Texte(QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1"));
    const struct {
        const char* sepa;
        const char* compte;
    } blocs[] = {{"O", "BIC TRPUFRP1 IBAN FR76 1007 1750 0000 0010 0001 122"}, {"N", "Compte : 10071750000000100001122"}};
    // The signatory is loaded again on each pass, because the account's text depends on the SEPA
    // setting just written. With "O" the 27 characters of the IBAN come out as six groups of four
    // and a last one of three; with "N" the RIB follows "Compte : ".
    for (const auto& c : blocs) {
        Sql(QStringLiteral("UPDATE CONSTANTES SET SEPA = '%1'").arg(QString::fromLatin1(c.sepa)));
        auto simples =
            CreerLettresRelance(creances, GenreLettre::RelanceAmiable, QString(), dm.ChargerSignataire(QString::fromLatin1(kCollege)));
        const QStringList q = pagesPdf(*simples, dossier.filePath(QStringLiteral("simples.pdf")));
        ASSERT_EQ(q.size(), 2);
        EXPECT_TRUE(q[0].contains(QString::fromLatin1(c.compte))) << c.compte << "\n" << q[0].toStdString();
        EXPECT_FALSE(q[0].contains(QStringLiteral("carte bancaire"))) << q[0].toStdString();
    }
    // An empty text read above is written back as NULL, not as an empty string.
    Sql(sepa.isEmpty() ? QStringLiteral("UPDATE CONSTANTES SET SEPA = NULL") : QStringLiteral("UPDATE CONSTANTES SET SEPA = '%1'").arg(sepa));

    auto autorisation = CreerAutorisationsPoursuite(creances, s);
    EXPECT_EQ(autorisation->documentName(), QStringLiteral("Autorisation de poursuite"));
    const QStringList a = pagesPdf(*autorisation, dossier.filePath(QStringLiteral("autorisation.pdf")));
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(autorisation->render()->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    // The trip's receivable is found by its reference and its page by its number, so the check
    // does not depend on the order of the list. The whole number can be compared this time, as
    // page and receivable go together.
    const auto& v = creances[0].reference == QLatin1String("VOYAGE") ? creances[0] : creances[1];
    const QString pageVoyage = a[0].contains(v.numero) ? a[0] : a[1];
    for (const QString& attendu : {v.reference, v.numero, QStringLiteral("ROME 2018"), QStringLiteral("ETABLISSEMENT"),
                                   QStringLiteral("COLLEGE VOLTAIRE"), QStringLiteral("A PARIS, le 15/06/2018"),
                                   QStringLiteral("L'Agent comptable,"), QStringLiteral("L'Ordonnateur,"), QStringLiteral("MME LEROY")})
        EXPECT_TRUE(pageVoyage.contains(attendu)) << attendu.toStdString() << "\n" << pageVoyage.toStdString();

    // The establishment the letters name: the college itself, none for the agency, a budget annex
    // supported by the agency whose code carries no letter itself.
    const struct {
        const char* etablissement;
        const char* rattache;
    } cas[] = {{"0750002B", "COLLEGE VOLTAIRE"}, {"0750001A", ""}, {"0750003S", "SRH VOLTAIRE"}};
    for (const auto& c : cas)
        EXPECT_EQ(dm.ChargerSignataire(QString::fromLatin1(c.etablissement)).rattache, QString::fromLatin1(c.rattache)) << c.etablissement;

    // The college lets go of the account before the row is deleted. Online payment and the head's
    // name are cleared as well, since SetUp's own update of the college sets only the account.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL, TELEPAIEMENT = 'N', CHEF_ETABLISSEMENT = NULL "
                       "WHERE ETABLISSEMENT_ID = '0750002B'"));
    Sql(QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990050"));
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}
