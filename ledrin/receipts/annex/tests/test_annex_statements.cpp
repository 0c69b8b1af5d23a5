// The annex statements over a small fixture: the college's posted lines on its liaison account 4632 in
// January, March and April, one on another account, one not posted, an overpayment, a régisseur line
// of journal 7 and an online-payment line; the agency's only waiting line an overpayment.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "framework/exceptions.h"
#include "framework/record_fingerprint.h"
#include "framework/tools.h"
#include "ledrin/receipts/annex/annex_statements.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "platform/report/report.h"

using namespace regrec_test;
using namespace qor::ledrin::annex;
using qor::Currency;

namespace {

// The fixture's line ids.
enum : long long {
    // Amounts add up to the totals checked below. The posted 4632 lines of the first quarter give
    // 10 + 7 + 3 + 20.50 + 5 = 45.50; what still waits after them, 40 + 15, gives 55. Changing one
    // amount or date means redoing those sums.
    kJanvier = 992001,  // 4632, 10.00, receipt 1 of 15/01
    kMars = 992002,     // 4632, 20.50, receipt 2 of 31/03
    kAvril = 992003,    // 4632, 40.00, receipt 3 of 01/04
    kAutre = 992004,    // 41191, 15.00, receipt 1
    kNonPoste = 992005, // 4632, 99.00, receipt 4 of 10/02, not posted
    kTropPercu = 992006,// 4632, 5.00, receipt 2, an overpayment
    kRegie = 992007,    // 4632, 7.00, régisseur receipt of 20/02, journal 7
    kTp = 992008,       // 4632, 3.00, online-payment receipt of 25/03
    kAgence = 992009,   // the agency's overpayment line
};

// Each test runs on real rows that SetUp inserts and TearDown deletes. The callback from Imprimer
// leaves its result in texte, so texte reflects the latest print only, whichever data module asked
// for it.
class EtatsAnnexes : public ::testing::Test {
  protected:
    void SetUp() override {
        // Goes first: the inserts below refer to habilitation 991001 and to the accounts kLiaison,
        // kCreances, kBanque and kCaisse, none of which this method creates itself.
        PreparerRegie();
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_TP"));
        // The printed statement is searched for these two names, so they are set here rather than
        // left to whatever the establishments table holds.
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET CHEF_ETABLISSEMENT = 'M. PROVISEUR', COMPTABLE = 'MME AGENT' "
                           "WHERE ETABLISSEMENT_ID IN ('0750001A', '0750002B')"));
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) VALUES "
                           "(991010, '0750001A', '4631', 'Liaison agence', '4')"));
        // ETAB_ID 2 is the college and 1 the agency. MARTIN's receipt is entered on 31/03 but
        // validated on 01/04, and its lines are still expected in the statement ending 31/03: the
        // period goes by DATE_SAISIE. LEROY's, entered on 01/04, falls just outside.
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                           "TIREUR, DATE_SAISIE, DATE_VALIDATION) VALUES "
                           "(993001, 1, 2, %1, 'DUPONT', '2018-01-15', '2018-01-16'), "
                           "(993002, 2, 2, %1, 'MARTIN', '2018-03-31', '2018-04-01'), "
                           "(993003, 3, 2, %1, 'LEROY', '2018-04-01', '2018-04-02'), "
                           "(993004, 4, 2, %1, 'NONPOSTE', '2018-02-10', NULL), "
                           "(993005, 5, 1, %1, 'AGENCE', '2018-02-10', '2018-02-11')")
                .arg(kBanque));
        // The journal number sits on the reception, not on the receipt: the régisseur line reaches
        // journal 7 through receipt 993006 and then reception 991001.
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL) "
                           "VALUES (991001, 991001, 7)"));
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, COMPTE_CG_ID, "
                           "NUMERO, TIREUR, DATE_SAISIE, DATE_VALIDATION) VALUES (993006, 991001, 2, %1, 12, 'REGIE', "
                           "'2018-02-20', '2018-02-21')")
                .arg(kCaisse));
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, COMPTE_CG_ID, TIREUR, "
                           "DATE_SAISIE, DATE_VALIDATION) VALUES (993007, 2, 30, %1, 'EN LIGNE', '2018-03-25', '2018-03-26')")
                .arg(kBanque));
        // The link column is a parameter because a line points to its receipt through one of three
        // columns, according to the kind of receipt. QString::arg fills the lowest marker left, so
        // the chain of calls below must follow the order %1 to %8.
        const QString lignes = QStringLiteral(
            "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, %1, COMPTE_CG_ID, MONTANT, REFERENCE, FICHE_ETAB_ID, "
            "TROP_PERCU_ID) VALUES (%2, %3, %4, %5, '%6', %7, %8)");
        struct L {
            long long id;
            const char* lien;
            long long encaissement, compte;
            const char* montant;
            const char* ref;
            // These two become FICHE_ETAB_ID and TROP_PERCU_ID, 1 or NULL. A line counts as posted
            // through its FICHE_ETAB_ID, and as an overpayment through its TROP_PERCU_ID.
            bool poste, tropPercu;
        };
        // Receipts 993001 and 993002 carry two lines each: the first spans two accounts (4632 and
        // 41191), the second pairs an ordinary line with an overpayment.
        const L fixture[] = {{kJanvier, "ENCAISSEMENT_COMPTABLE_ID", 993001, kLiaison, "10", "REF JANV", true, false},
                             {kMars, "ENCAISSEMENT_COMPTABLE_ID", 993002, kLiaison, "20.5", "REF MARS", true, false},
                             {kAvril, "ENCAISSEMENT_COMPTABLE_ID", 993003, kLiaison, "40", "REF AVRIL", true, false},
                             {kAutre, "ENCAISSEMENT_COMPTABLE_ID", 993001, kCreances, "15", "REF AUTRE", true, false},
                             {kNonPoste, "ENCAISSEMENT_COMPTABLE_ID", 993004, kLiaison, "99", "REF NP", false, false},
                             {kTropPercu, "ENCAISSEMENT_COMPTABLE_ID", 993002, kLiaison, "5", "REF TP", true, true},
                             {kRegie, "ENCAISSEMENT_VAVUV_ID", 993006, kLiaison, "7", "REF REGIE", true, false},
                             {kTp, "ENCAISSEMENT_TP_ID", 993007, kLiaison, "3", "REF WEB", true, false},
                             {kAgence, "ENCAISSEMENT_COMPTABLE_ID", 993005, 991010, "8", "REF AG", true, true}};
        // The insert leaves out EDITION_ETAT_ANNEXE, so each line starts without a print mark and
        // Marque reads it as "-".
        for (const L& l : fixture)
            Sql(lignes.arg(QString::fromLatin1(l.lien))
                    .arg(l.id)
                    .arg(l.encaissement)
                    .arg(l.compte)
                    .arg(QString::fromLatin1(l.montant), QString::fromLatin1(l.ref),
                         l.poste ? QStringLiteral("1") : QStringLiteral("NULL"),
                         l.tropPercu ? QStringLiteral("1") : QStringLiteral("NULL")));
    }
    void TearDown() override {
        // Lines go before the receipts they point to, and account 991010 last, once no line uses
        // it. The first three deletes empty their whole table, not just the fixture's ids.
        Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_TP"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
        NettoyerRegie();
        Sql(QStringLiteral("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID = 991010"));
    }
    // Reads a line's print mark: "-" when the column is NULL, "N" once a free text has been
    // stored, "O" once printed. COALESCE keeps the never-marked state apart from "N", though both
    // still wait.
    static QString Marque(long long ligne) {
        return Texte(QStringLiteral("SELECT COALESCE(EDITION_ETAT_ANNEXE, '-') FROM LIGNES_ENCAISSEMENTS "
                                    "WHERE LIGNE_ENCAISSEMENT_ID = %1").arg(ligne));
    }
    // Mind the argument order: the end day comes before the end month, and the start is the 1st of
    // its month. Demande(true, 1, 31, 3) asks for 01/01/2018 to 31/03/2018. With attente true it
    // prints waiting lines, with false it reprints printed ones.
    static DemandeEtatAnnexe Demande(bool attente, int moisDebut, int jourFin, int moisFin, long long compte = kLiaison) {
        DemandeEtatAnnexe d;
        d.attente = attente;
        d.etablissementId = QStringLiteral("0750002B");
        d.titreColonne = QStringLiteral("Objet du versement");
        d.debut = QDate(2018, moisDebut, 1);
        d.fin = QDate(2018, moisFin, jourFin);
        d.compteId = compte;
        d.compteTexte = QStringLiteral("4632 - Liaison");
        return d;
    }
    // Prints to a PDF (the printer of the preview) and keeps the file's text.
    std::function<void(qor::report::Report&)> Imprimer() {
        // Laying out text for a PDF needs a QGuiApplication for its fonts. It is created on the
        // first call only; afterwards qApp is set and later tests in the same process share it.
        if (!qApp) {
            // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so
            // these are static rather than locals that would vanish on return.
            static int argc = 1;
            static char nom[] = "test_annex_statements";
            static char* argv[] = {nom, nullptr};
            new QGuiApplication(argc, argv);
        }
        // Captures the fixture by pointer, so the callback must not outlive the test. Each run
        // overwrites etat.pdf and replaces texte.
        return [this](qor::report::Report& r) {
            const QString pdf = dossier.filePath(QStringLiteral("etat.pdf"));
            r.printToPdf(pdf);
            QProcess p;
            // The final "-" sends the text to standard output and -layout keeps the columns side
            // by side. The wait must come before the read, or the output could be incomplete.
            // pdftotext has to be on the path: without it texte ends up empty.
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            p.waitForFinished();
            texte = QString::fromUtf8(p.readAllStandardOutput());
        };
    }
    Poste poste;
    QTemporaryDir dossier;
    QString texte;
};

// Keeps the order of the lines, so comparing the result with a list of ids checks the sort as well
// as the content.
std::vector<long long> Ids(const std::vector<LigneEtat>& l) {
    std::vector<long long> r;
    for (const LigneEtat& x : l) r.push_back(x.ligneId);
    return r;
}

TEST_F(EtatsAnnexes, WaitingListsKeepToPostedLinesOfTheAccount) {
    TdmEtatsAnnexesAttente dm(*poste.dm, College());
    // The agency's only waiting line is an overpayment.
    const auto etabs = dm.RechercherEtablissements(QStringLiteral("0750001A"));
    ASSERT_EQ(etabs.size(), 1u);
    EXPECT_EQ(etabs[0].code, QStringLiteral("0750002B"));
    const auto comptes = dm.RechercherCompteLiaison(QStringLiteral("0750002B"));
    // Two accounts wait at the college: 41191 through kAutre alone, 4632 through the others. 41191
    // is expected first, as in text order; by number 4632 would precede it.
    ASSERT_EQ(comptes.size(), 2u);
    EXPECT_EQ(comptes[0].code, QStringLiteral("41191"));
    EXPECT_EQ(comptes[1].code, QStringLiteral("4632"));
    EXPECT_TRUE(dm.DefinirRequeteGrilleVisu(QStringLiteral("0750002B"), std::nullopt).empty());

    // The six expected lines are kJanvier, kMars, kAvril, kTropPercu, kRegie and kTp. kAutre is
    // posted but on the other account.
    const auto grille = dm.DefinirRequeteGrilleVisu(QStringLiteral("0750002B"), kLiaison);
    std::map<long long, LigneAttente> parId;
    for (const auto& l : grille) parId[l.ligneId] = l;
    // Every posted waiting line of the account, the overpayment included, never the one not posted.
    EXPECT_EQ(parId.size(), 6u);
    EXPECT_FALSE(parId.count(kNonPoste));
    EXPECT_TRUE(parId.count(kTropPercu));
    // Indexing a std::map adds an empty entry for a missing key, so the size and presence checks
    // above have to come before these reads.
    EXPECT_EQ(TexteRegie(parId[kRegie].compteHabilitation, parId[kRegie].numeroJournal),
              QString::fromUtf8("4632 - JD N° 7"));
    EXPECT_EQ(TexteRegie(parId[kJanvier].compteHabilitation, parId[kJanvier].numeroJournal), QString());
    EXPECT_EQ(parId[kTp].numeroEncaissement, 30);
    EXPECT_EQ(parId[kMars].montant, *Currency::parseDecimal(QStringLiteral("20.5")));
}

TEST(EtatsAnnexesTextes, RecetteExterne) {
    const struct {
        const char* valeur;
        const char* texte;
    } cas[] = {{"O", "Oui"}, {"n  ", "Non"}, {"X", "X"}, {"", ""}};
    // The "n  " case shows that lower case and trailing blanks are accepted. An unknown code comes
    // back as it is, and an empty one stays empty.
    for (const auto& c : cas)
        EXPECT_EQ(TexteRecetteExterne(QString::fromLatin1(c.valeur)), QString::fromLatin1(c.texte)) << c.valeur;
}

TEST_F(EtatsAnnexes, FreeTextKeepsTheLineWaitingAndAPrintedLineIsGone) {
    TdmEtatsAnnexesAttente dm(*poste.dm, College());
    auto d = dm.RechercherDonneesDetail(kRegie);
    // Stops the test here if the line is not found, since the checks below dereference the
    // optional.
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->regie);
    EXPECT_EQ(d->numeroJournal, 7);
    // The two accounts come from different rows: the payment account from the receipt (kCaisse),
    // the liaison account from the line itself.
    EXPECT_EQ(d->comptePaiement, QStringLiteral("5311"));
    EXPECT_EQ(d->compteLiaison, QStringLiteral("4632"));
    // The load fills this fingerprint and the store compares it with the row. The same object goes
    // through both stores below, so the first must bring it up to date or the second would be
    // refused.
    qor::EmpreinteEnregistrement chargee;
    ASSERT_TRUE(dm.RechercherDonneesDetail(kRegie, &chargee));
    EXPECT_TRUE(dm.MettreAJourZoneLibre(kRegie, QStringLiteral("Cantine février"), chargee));
    EXPECT_EQ(dm.RechercherDonneesDetail(kRegie)->zoneLibre, QStringLiteral("Cantine février"));
    EXPECT_EQ(Marque(kRegie), QStringLiteral("N"));
    // A second store from the same dialog compares with what the first one wrote.
    EXPECT_TRUE(dm.MettreAJourZoneLibre(kRegie, QString(), chargee));
    // Storing an empty text is a valid way to clear the field; it is not taken as "no change".
    EXPECT_EQ(dm.RechercherDonneesDetail(kRegie)->zoneLibre, QString());
    EXPECT_FALSE(poste.dm->InTransaction());
    // Printed by another workstation meanwhile: the detail is no longer available.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET EDITION_ETAT_ANNEXE = 'O' WHERE LIGNE_ENCAISSEMENT_ID = %1").arg(kRegie));
    EXPECT_FALSE(dm.RechercherDonneesDetail(kRegie));
}

// Another workstation prints the line or stores its own text between this dialog's load and its OK,
// or the dialog loaded nothing: the store is refused with the concurrency message and writes nothing,
// so a printed line never waits again (to print twice) and the other's text stays.
TEST_F(EtatsAnnexes, AFreeTextOverAnotherWorkstationsChangeIsRefused) {
    // A second Poste works through its own data module, so what it does reaches the first one only
    // through the database, as between two real workstations.
    Poste autre;
    struct Cas {
        const char* nom;
        // Runs between this dialog's load and its store; marque and zoneLibre then give the state
        // the refused store must leave behind.
        std::function<void()> pendant;
        const char* marque;
        const char* zoneLibre;
        bool charge = true;
    };
    const Cas cas[] = {
        {"printed meanwhile",
         [&] {
             // The quarter takes in kRegie, dated 20/02, so this print marks it "O". An ASSERT
             // that fails in here leaves the lambda only; the checks after it in the loop still
             // run.
             TdmEtatsAnnexesDocs docs(*autre.dm, College());
             ASSERT_EQ(docs.EditerEtatAnnexe(Demande(true, 1, 31, 3), Imprimer()), ResultatEdition::Imprime);
         },
         "O", ""},
        {"its text stored meanwhile",
         [&] {
             TdmEtatsAnnexesAttente b(*autre.dm, College());
             qor::EmpreinteEnregistrement e;
             ASSERT_TRUE(b.RechercherDonneesDetail(kRegie, &e));
             ASSERT_TRUE(b.MettreAJourZoneLibre(kRegie, QStringLiteral("Texte de l'autre"), e));
         },
         "N", "Texte de l'autre"},
        {"nothing loaded", [] {}, "-", "", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Cases share one test body, so the fixture is rebuilt by hand before each: after the
        // first case kRegie carries "O" and could no longer be loaded. On the first pass this just
        // repeats the framework's own SetUp.
        TearDown();
        SetUp();
        TdmEtatsAnnexesAttente a(*poste.dm, College());
        qor::EmpreinteEnregistrement chargee;
        if (c.charge) {
            ASSERT_TRUE(a.RechercherDonneesDetail(kRegie, &chargee));
        }
        c.pendant();
        try {
            a.MettreAJourZoneLibre(kRegie, QStringLiteral("Le mien"), chargee);
            // Reached only if the store did not throw, which is itself the failure.
            ADD_FAILURE() << "EEnregistrementModifie expected";
        } catch (const qor::EEnregistrementModifie& e) {
            EXPECT_EQ(e.Message(), qor::EEnregistrementModifie::Texte());
        }
        // The refusal must also close its transaction; one left open would carry over into this
        // workstation's next operation.
        EXPECT_FALSE(poste.dm->InTransaction());
        EXPECT_EQ(Marque(kRegie), QString::fromLatin1(c.marque));
        EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(LIBELLE_ETAT_ANNEXE, '') FROM LIGNES_ENCAISSEMENTS "
                                       "WHERE LIGNE_ENCAISSEMENT_ID = %1").arg(kRegie)),
                  QString::fromUtf8(c.zoneLibre));
    }
}

TEST_F(EtatsAnnexes, PrintDialogRefusalsInOrder) {
    // Exercise 2018, working date 15/06/2018. The first row also starts before the year and ends
    // after the working date, yet gives 158. Starting on 31/12/2017 gives 348 and ending on 16/06
    // gives 349, while ending on the working date itself passes, as does a period of one day.
    const struct {
        bool compte;
        QDate debut, fin;
        int message;
    } cas[] = {
        {false, QDate(2017, 1, 1), QDate(2019, 1, 1), 158},  // the account first
        {true, QDate(2018, 3, 1), QDate(2018, 2, 28), 210},
        {true, QDate(2017, 12, 31), QDate(2018, 3, 31), 348},
        {true, QDate(2018, 1, 1), QDate(2018, 6, 16), 349},
        {true, QDate(2018, 1, 1), QDate(2018, 6, 15), 0},
        {true, QDate(2018, 6, 15), QDate(2018, 6, 15), 0},
    };
    for (const auto& c : cas) {
        DemandeEtatAnnexe d;
        // When compte is false compteId keeps its default, which is what the check takes as no
        // account chosen.
        if (c.compte) d.compteId = kLiaison;
        d.debut = c.debut;
        d.fin = c.fin;
        EXPECT_EQ(ControlerDemande(d, 2018, QDate(2018, 6, 15)), c.message) << c.debut.toString().toStdString() << c.fin.toString().toStdString();
    }
}

TEST_F(EtatsAnnexes, FirstQuarterStatementMarksOnlyItsLines) {
    TdmEtatsAnnexesDocs dm(*poste.dm, College());
    // Closing the preview without printing changes nothing.
    Imprimer();  // the fonts' application
    // This callback returns without printing, like a preview closed at once. The result is
    // NonImprime, no transaction stays open and the marks are as before.
    EXPECT_EQ(dm.EditerEtatAnnexe(Demande(true, 1, 31, 3), [](qor::report::Report&) {}), ResultatEdition::NonImprime);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Marque(kJanvier), QStringLiteral("-"));

    const auto prevues = Ids(dm.RechercherDonneesReport(QStringLiteral("0750002B"), kLiaison, QDate(2018, 1, 1),
                                                       QDate(2018, 3, 31), true));
    // In order of entry date: 15/01, 20/02, 25/03, then the two lines of the receipt of 31/03. The
    // three kinds of receipt are merged into one list, and the overpayment is part of it.
    EXPECT_EQ(prevues, (std::vector<long long>{kJanvier, kRegie, kTp, kMars, kTropPercu}));
    ASSERT_EQ(dm.EditerEtatAnnexe(Demande(true, 1, 31, 3), Imprimer()), ResultatEdition::Imprime);
    EXPECT_FALSE(poste.dm->InTransaction());
    for (long long l : prevues) EXPECT_EQ(Marque(l), QStringLiteral("O")) << l;
    // April, the other account and the line not posted keep waiting.
    for (long long l : {kAvril, kAutre, kNonPoste}) EXPECT_EQ(Marque(l), QStringLiteral("-")) << l;
    // The account and the column title are the request's own texts, the period comes from its
    // dates, and the two signatories from the names set in SetUp. "EN LIGNE" shows that the
    // online-payment receipt is printed too.
    for (const char* t : {"ETAT DES SOMMES PERCUES", "AU COMPTE 4632 - Liaison", "PERIODE DU 01/01/2018 AU 31/03/2018",
                          "Objet du versement", "Partie versante", "EN LIGNE", "L'Agent comptable", "MME AGENT",
                          "M. PROVISEUR"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(t))) << t << "\n" << texte.toStdString();
    EXPECT_TRUE(texte.contains(qor::MontantToStr(*Currency::parseDecimal(QStringLiteral("45.5")))));

    // Nothing waits in the quarter any more (390); the reprint lists the printed lines and writes nothing.
    EXPECT_EQ(dm.EditerEtatAnnexe(Demande(true, 1, 31, 3), Imprimer()), ResultatEdition::Vide);
    // April's line gets a text but no mark, so it still counts as waiting: having a text is not
    // enough to put it on a reprint.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET LIBELLE_ETAT_ANNEXE = 'APRES' WHERE LIGNE_ENCAISSEMENT_ID = %1").arg(kAvril));
    // One string holding each line's id and mark, such as 992001O,992003-, sorted by id so that
    // the two snapshots compare equal unless a mark changed.
    const QString avant = Texte(QStringLiteral("SELECT GROUP_CONCAT(LIGNE_ENCAISSEMENT_ID, COALESCE(EDITION_ETAT_ANNEXE, '-') "
                                               "ORDER BY LIGNE_ENCAISSEMENT_ID) FROM LIGNES_ENCAISSEMENTS"));
    // The reprint runs to 30/04 on purpose wide enough to include LEROY's date, so that line can
    // be missing only because of its mark.
    EXPECT_EQ(dm.EditerEtatAnnexe(Demande(false, 1, 30, 4), Imprimer()), ResultatEdition::Imprime);
    EXPECT_FALSE(texte.contains(QStringLiteral("LEROY")));  // April's line waits: not on a reprint
    EXPECT_TRUE(texte.contains(QStringLiteral("MARTIN")));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(LIGNE_ENCAISSEMENT_ID, COALESCE(EDITION_ETAT_ANNEXE, '-') "
                                   "ORDER BY LIGNE_ENCAISSEMENT_ID) FROM LIGNES_ENCAISSEMENTS")),
              avant);
    // A reprint of a period without printed lines (391).
    EXPECT_EQ(dm.EditerEtatAnnexe(Demande(false, 5, 31, 5), Imprimer()), ResultatEdition::Vide);

    // The tree and its grids follow.
    const auto arbre = dm.ConstruireArbre();
    // Only the college appears, once for its waiting lines and once for its printed ones. The
    // agency, whose sole waiting line is an overpayment, gets no entry.
    ASSERT_EQ(arbre.size(), 2u);
    EXPECT_EQ(arbre[1].etablissementId, QStringLiteral("0750002B"));
    EXPECT_TRUE(arbre[1].edite);
    EXPECT_FALSE(arbre[0].edite);
    Currency total;
    // The two lines are kAvril and kAutre, 40 + 15 = 55, across both accounts; the 99.00 not
    // posted is left out.
    EXPECT_EQ(dm.DefinirRequeteGrilleVisu(2, QStringLiteral("0750002B"), total, true).size(), 2u);
    EXPECT_EQ(total, *Currency::parseDecimal(QStringLiteral("55")));
    // The same variable is passed again and must come back as 45.50, not 100.50: the call replaces
    // the total instead of adding to it.
    EXPECT_EQ(dm.DefinirRequeteGrilleVisu(1, QStringLiteral("0750002B"), total, false).size(), 5u);
    EXPECT_EQ(total, *Currency::parseDecimal(QStringLiteral("45.5")));
    // The print dialog offers the printed account for a reprint; the agency's waiting account holds
    // only an overpayment and is not offered.
    EXPECT_EQ(dm.RechercherCompteLiaison(QStringLiteral("0750002B"), false).size(), 1u);
    EXPECT_TRUE(dm.RechercherCompteLiaison(QStringLiteral("0750001A"), true).empty());
}

TEST_F(EtatsAnnexes, TwoWorkstationsPrintingTheSameStatement) {
    TdmEtatsAnnexesDocs premier(*poste.dm, College());
    Poste autre;
    // The second print runs inside the first one's callback, on the same thread, so the first
    // cannot release its row locks while the second waits. A timeout of one second keeps the test
    // from sitting through the server's much longer default.
    autre.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    TdmEtatsAnnexesDocs second(*autre.dm, College());
    bool refuse = false;
    auto apercu = Imprimer();
    // While the first statement is on screen, the second workstation prints the same lines.
    ASSERT_EQ(premier.EditerEtatAnnexe(Demande(true, 1, 31, 3),
                                       [&](qor::report::Report& r) {
                                           try {
                                               // Asks up to 30/04, so the request mixes lines held
                                               // by the first print with kAvril, which nobody
                                               // holds. The refusal must cover the whole request.
                                               second.EditerEtatAnnexe(Demande(true, 1, 30, 4), apercu);
                                           } catch (const qor::EDBMAJDeadLock& e) {
                                               refuse = QString::fromUtf8(e.what()).contains(
                                                   QString::fromUtf8("modifiée par un tiers"));
                                           }
                                           // The first workstation prints only after the other's
                                           // refusal; this call is what makes its result Imprime.
                                           apercu(r);
                                       }),
              ResultatEdition::Imprime);
    EXPECT_TRUE(refuse);
    EXPECT_FALSE(autre.dm->InTransaction());
    EXPECT_EQ(Marque(kAvril), QStringLiteral("-"));  // nothing of the refused print is kept
    EXPECT_EQ(Marque(kMars), QStringLiteral("O"));
    // Once the first is committed, the second prints only what still waits.
    EXPECT_EQ(second.EditerEtatAnnexe(Demande(true, 1, 30, 4), apercu), ResultatEdition::Imprime);
    // The same request now succeeds: the quarter's lines carry "O" and drop out, leaving kAvril.
    // texte holds this second print, hence no MARTIN in it.
    EXPECT_EQ(Marque(kAvril), QStringLiteral("O"));
    EXPECT_FALSE(texte.contains(QStringLiteral("MARTIN")));
}

}  // namespace
