// The printed supplier records over a small seeded base, read back from the PDF with pdftotext: the
// bank lines with SEPA transfers on and off (record and line printouts, and a supplier marked
// neither SEPA nor not), the payees, the amounts the
// print computes (three reversements of 100, the net liquidated blank without liquidation), the
// history's sections with a certified reimputation, its repeated values printed once and the
// supplier without any operation; the selection line, the bank-detail layouts as tables.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <tuple>

#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/suppliers/supplier_list/supplier_records_reports.h"
#include "pilvo/suppliers/tests/reversal_orders_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::supplier_list;
using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Seeds three suppliers and their operations, prints them through TEditionFournisseurs and
// compares the text of the pages with amounts worked out from the seeded rows. The suite's rows
// are written once and shared by its tests, while the program state, the data module and the
// output folder are new for each test. Most tests go through imprimer(), which turns a printout
// into one string per page; the rejected reversal order is read from the page dump, where cells
// keep their positions. Two tests check text formatting alone, without the fixture. The
// environment object is registered during static initialisation, so it is in place before the
// tests run, and googletest owns it.
const auto* const application =
    ::testing::AddGlobalTestEnvironment(new qor::pilvo::pilvo_test::EnvironnementGui("test_supplier_records"));

// One connection is opened at the first call and kept until the program ends; the seeding, the
// cleaning and the rows added by single tests all go through it.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Runs before the seeding, so rows left by an interrupted run cannot collide with the fixed ids,
// and again after the last test. Rows a test seeds itself carry ids from 5901 to 5999, and a new
// table seeded here needs its own statement in the list.
void vider() {
    auto& c = base();
    // Dependent rows go before the rows they name: lines before liquidations, liquidations before
    // mandates, mandates before their slips. REJETS must be emptied before RECEPTIONS, since its
    // statement finds the rejections through the receptions still present. Reversements are also
    // deleted by supplier, because those entered through the program do not take their ids from
    // the 5901 to 5999 range by any rule here.
    const char* const ordres[] = {
        "DELETE FROM REVERSEMENTS WHERE REVERSEMENT_ID BETWEEN 5901 AND 5999",
        // What issuing a reversal slip and receiving its rejections made.
        "DELETE FROM REVERSEMENTS WHERE FOURNISSEUR_ID BETWEEN 5901 AND 5999",
        "DELETE FROM ORDRES_REVERSEMENT",
        "DELETE FROM BORDEREAUX WHERE ORIGINE = 'RV'",
        "DELETE FROM REJETS WHERE RECEPTION_ID IN (SELECT RECEPTION_ID FROM RECEPTIONS WHERE ORIGINE = 'RJ')",
        "DELETE FROM RECEPTIONS WHERE ORIGINE = 'RJ'",
        "DELETE FROM REIMPUTATIONS WHERE REIMPUTATION_ID BETWEEN 5901 AND 5999",
        "DELETE FROM CERTIFICATS_REIMPUTATION WHERE CERTIFICAT_REIMPUTATION_ID BETWEEN 5901 AND 5999",
        "DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID BETWEEN 5901 AND 5999",
        "DELETE FROM LIQUIDATIONS WHERE LIQUIDATION_ID BETWEEN 5901 AND 5999",
        "DELETE FROM MANDATS WHERE MANDAT_ID BETWEEN 5901 AND 5999",
        "DELETE FROM BORDEREAUX WHERE BORDEREAU_ID BETWEEN 5901 AND 5999",
        "DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID BETWEEN 5901 AND 5999",
        "DELETE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID BETWEEN 5901 AND 5999",
        "DELETE FROM RECOUVRE WHERE FOURNISSEUR_ID BETWEEN 5901 AND 5999",
        "DELETE FROM TIERS WHERE TIERS_ID BETWEEN 5901 AND 5999",
        "DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID BETWEEN 5901 AND 5999",
        "DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID BETWEEN 5901 AND 5999",
        "DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID BETWEEN 5901 AND 5999",
        "DELETE FROM COMPTES WHERE COMPTE_ID BETWEEN 5901 AND 5999",
        "DELETE FROM SERVICES WHERE SERVICE_ID BETWEEN 5901 AND 5999",
        "DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID BETWEEN 5901 AND 5999",
        "DELETE FROM ACCEDE WHERE UTILISATEUR_ID BETWEEN 5901 AND 5999",
        "DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID BETWEEN 5901 AND 5999",
        "DELETE FROM PROFILS WHERE PROFIL_ID BETWEEN 5901 AND 5999",
    };
    // The array order is the execution order, so moving a statement in the list changes what the
    // later ones still find.
    for (const char* o : ordres) c.Execute(QString::fromLatin1(o));
}

// pdftotext -layout of a PDF, one string per page.
QStringList pages(const QString& pdf) {
    // Runs the external pdftotext and waits for at most 60 seconds; a failure is recorded against
    // the running test and gives an empty list, so callers that index pages check the size first.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // The PDF's "fi" ligature reads back as one character.
    QString texte = QString::fromUtf8(p.readAllStandardOutput());
    texte.replace(QChar(0xFB01), QStringLiteral("fi"));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page. The loop below removes it, which makes the list's size the number of printed pages,
    // except that blank pages at the end are not counted.
    QStringList out = texte.split(QLatin1Char('\f'));
    while (!out.isEmpty() && out.back().trimmed().isEmpty()) out.removeLast();
    return out;
}

// An amount as the prints show it (the program's decimal separator).
QString m(const char* montant) { return formatMask(*Currency::parse(QString::fromLatin1(montant)), MasqueMontantEdition()); }

// The line of a page holding `texte`, blanks squeezed; empty when none does.
QString ligne(const QString& page, const QString& texte) {
    // The first matching line wins. A label that occurs on several records or in several sections
    // therefore needs the page narrowed first, or a loop over all the lines as the totals of the
    // history do.
    for (const QString& l : page.split(QLatin1Char('\n')))
        if (l.contains(texte)) return l.simplified();
    return {};
}

// Suppliers: ALPHA (SEPA, two payees: NORD without SEPA and SUD with it; a commitment, a liquidation
// on two lines of which one is partly reimputed under a certificate), BETA (no SEPA, nothing done),
// GAMMA (three reversements of 100, the same two payees).
class SupplierRecords : public ::testing::Test {
  protected:
    // Written once for the whole suite, so a test that changes these rows would alter what the
    // next ones read. The order follows the references: suppliers and payees first, then the
    // budget line and its user, then commitments, the mandate, the liquidation and the
    // reimputations.
    static void SetUpTestSuite() {
        SeedEstablishments();
        vider();
        auto& c = base();
        // Each supplier has different bank details: ALPHA has both IBAN and RIB, BETA a RIB alone
        // and GAMMA an IBAN alone. That lets a test tell which of the two a printout chose.
        c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, SEPA, IBAN, BIC, "
                  "RIB, DOMICILIATION, ADRESSE1, CODE_POSTAL, VILLE, IDENTIFIANT, DEMATERIALISE, ALIMENTAIRE) VALUES "
                  "(5901, '05901A', 'ALPHA FOURNITURES', 1, 'O', 'FR7630006000011234567890189', 'AGRIFRPP882', "
                  "'30006000011234567890189', 'CA PARIS', '1 rue Haute', '75001', 'PARIS', '12345678900011', 'O', 'N'), "
                  "(5902, '05902B', 'BETA SERVICES', 1, 'N', NULL, NULL, '10096000501234567890112', 'CIC LYON', "
                  "'2 rue Basse', '69001', 'LYON', NULL, 'N', 'O'), "
                  "(5903, '05903C', 'GAMMA TRAVAUX', 1, 'O', 'FR7610096000501234567890112', 'CMCIFRPP', NULL, NULL, "
                  "NULL, '13001', 'MARSEILLE', NULL, 'N', 'N')");
        // GAMMA's figures give the computed amounts: 170 - 20 = 150 net, and 150 + 300 of
        // reversements = 450 for the exercise. BETA's zeros serve to check which amounts are left
        // blank.
        c.Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, REFERENCE_CLIENT, "
                  "ENGAGE_EN_COURS, ENGAGE_EXERCICE, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE) VALUES "
                  "('0750001A', '05901A', 5901, 'CLI-1', 50, 150, 0, 280.40), "
                  "('0750001A', '05902B', 5902, NULL, 0, 0, 0, 0), "
                  "('0750001A', '05903C', 5903, NULL, 20, 170, 10, 150)");
        c.Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (5901, 'TIERS NORD', 'LILLE'), "
                  "(5902, 'TIERS SUD', 'NICE')");
        // NORD has only a RIB and SUD only an IBAN, and both are attached to ALPHA and to GAMMA.
        // BETA has no payee, so a print with payees shows two payee blocks, not three.
        c.Execute("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, SEPA, RIB, DOMICILIATION, IBAN, BIC) "
                  "VALUES (5901, 5901, 1, 'N', '20041010050500013M02606', 'LA POSTE LILLE', NULL, NULL), "
                  "(5901, 5902, 1, 'O', NULL, NULL, 'FR1420041010050500013M02606', 'PSSTFRPPLIL'), "
                  "(5903, 5901, 1, 'N', '20041010050500013M02606', 'LA POSTE LILLE', NULL, NULL), "
                  "(5903, 5902, 1, 'O', NULL, NULL, 'FR1420041010050500013M02606', 'PSSTFRPPLIL')");

        // One budget line of service AP, a user without restriction.
        c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
                  "(5901, '0750001A', 'AP59', 'Activités')");
        c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (5901, 5901, 'D')");
        c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID) VALUES (5901, 5901)");
        c.Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (5901, 'Gestion')");
        c.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (5901, 'LIBRE59')");
        // The null service restriction leaves this user free to see the seeded budget line; SetUp
        // loads the restrictions of this same user 5901.
        c.Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_SERVICE_ID) VALUES "
                  "(5901, '0750001A', 5901, NULL)");

        c.Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NUMERO, LIQUIDATION_TOTALE, "
                  "REFERENCE) VALUES (5901, '0750001A', 5901, 15, 'N', 'BC-15')");
        // The amount and the part still available differ on purpose, 100 against 50: the history
        // must show 50.00 on the line of BC-15.
        c.Execute("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES "
                  "(5901, 5901, 100, 50)");
        c.Execute("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES "
                  "(5901, '0750001A', 593, 'MD')");
        c.Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) VALUES "
                  "(5901, '0750001A', 5912, 5901)");
        // The liquidation carries a mandate, so it belongs to the mandated section of the history
        // and ALPHA has no pending liquidation.
        c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NUMERO, MANDAT_ID, "
                  "REFERENCE, ORIGINE, NB_PIECES) VALUES (5901, '0750001A', 5901, 77, 5901, 'FACT-77', 'I', 2)");
        // The first line keeps 280.40 - 40 = 240.40 after its reimputation and the second its
        // whole 60. With the 40 of the line created by the certified reimputation, the mandated
        // total is 340.40.
        c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                  "MONTANT, MONTANT_REIMPUTE) VALUES (5901, 5901, 5901, 280.40, 40), (5902, 5901, 5901, 60, 0)");
        // The line the certified reimputation created, and one of a reimputation still being entered.
        c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                  "MONTANT, REIMPUTATION_ID) VALUES (5903, 5901, 5901, 40, 5901), (5904, 5901, 5901, 33.33, 5902)");
        c.Execute("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES "
                  "(5901, '0750001A', 4)");
        // Reimputation 5901 has a certificate and 5902 has none. That difference alone decides
        // that the 40 line is printed and the 33.33 line left out.
        c.Execute("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, LIQUIDATION_IMPUTATION_ID, "
                  "CERTIFICAT_REIMPUTATION_ID) VALUES (5901, 1, 'N', 5901, 5901), (5902, 1, 'O', NULL, NULL)");
        // Three equal rows rather than one of 300, so the expected 300.00 can only come from
        // adding them up.
        c.Execute("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, IMPUTATION_ID, MONTANT) "
                  "VALUES (5901, '0750001A', 5903, 5901, 100), (5902, '0750001A', 5903, 5901, 100), "
                  "(5903, '0750001A', 5903, 5901, 100)");
    }
    static void TearDownTestSuite() { vider(); }

    // The data module is built over the program state's main module, so the state comes first.
    // Restrictions are set before any print because the supplier data module reads under them.
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmFournisseurs>(*state->dm, state->Context());
        dm->SetRestrictions(TRestrictions::Charger(base(), 5901, QStringLiteral("0750001A")));
        scope = std::make_unique<ScopedMessageDialog>(box);
        ASSERT_TRUE(dossier.isValid());
    }
    // Takes things down in the reverse order of SetUp: the supplier data module refers to the
    // program state and must go before it.
    void TearDown() override {
        scope.reset();
        dm.reset();
        state.reset();
    }

    // The chosen printout of the three suppliers chosen in the list (sorted by number), as pdftotext
    // reads it.
    QStringList imprimer(int liste, bool tiers = false, bool operations = false,
                         const TabSelectionFournisseurs& tab = NouvelleSelectionFournisseurs(sfEtablissement, 1,
                                                                                             {5901, 5902, 5903}),
                         bool seulementSelectionnes = true, const QString& texte = {},
                         const ConditionList& conditions = {}) {
        // A new edition for each print, so no selection carries over from one printout to the
        // next; the data module under it is shared by all the prints of a test and keeps its SEPA
        // setting.
        TEditionFournisseurs edition(*dm, tab, texte, conditions);
        OptionsImpressionFournisseurs o;
        o.liste = liste;
        o.seulementSelectionnes = seulementSelectionnes;
        o.tiers = tiers;
        o.operationsEtablissement = operations;
        auto etat = edition.Creer(o, TEntetePage::Courant());
        if (!etat) {
            ADD_FAILURE() << "no report";
            return {};
        }
        // Checked on every print made through this helper, so each printout's title is compared
        // with its preview caption without a test of its own.
        EXPECT_EQ(etat->title(), TEditionFournisseurs::Apercu(liste));
        // The counter gives each print its own file, liste1.pdf then liste2.pdf, as several tests
        // print more than once into the same folder.
        const QString pdf = dossier.filePath(QStringLiteral("liste%1.pdf").arg(++n));
        etat->printToPdf(pdf);
        return pages(pdf);
    }

    // Declared before scope, which is built on it: members are destroyed in reverse order, so the
    // dialog outlives its scope even when TearDown has not reset it.
    ScriptedMessageDialog box;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmFournisseurs> dm;
    QTemporaryDir dossier;
    int n = 0;
};

// Needs neither base nor fixture: both functions work on the text alone.
TEST(SupplierRecordsText, BankDetailsAsPrinted) {
    struct Cas {
        const char* rib;
        char metropole;
        int mode;
        const char* attendu;
    };
    // The 23 characters split as 5 + 5 + 11 + 2. The letter E and mode 99 each suffice to leave
    // the text uncut. A RIB of 10 characters gives two groups with no blank at the end, and an
    // empty one stays empty.
    const Cas cas[] = {
        {"30006000011234567890189", ' ', 1, "30006 00001 12345678901 89"},
        {"30006000011234567890189", 'E', 1, "30006000011234567890189"},
        {"30006000011234567890189", ' ', 99, "30006000011234567890189"},
        {"3000600001", ' ', 1, "30006 00001"},
        {"", ' ', 1, ""},
    };
    for (const Cas& k : cas)
        EXPECT_EQ(FormaterRibEdition(QString::fromLatin1(k.rib), QLatin1Char(k.metropole), k.mode), QString::fromLatin1(k.attendu))
            << k.rib << " " << k.metropole << " " << k.mode;
    // 27 characters make six groups of four and a last group of three, with no trailing blank.
    EXPECT_EQ(FormaterIbanEdition(QStringLiteral("FR7630006000011234567890189")),
              QStringLiteral("FR76 3000 6000 0112 3456 7890 189"));
    EXPECT_EQ(FormaterIbanEdition(QString()), QString());
}

// The chosen flag alone is not enough: with no chosen id the line falls back to the name of the
// selection, and chosen ids without the flag are ignored.
TEST(SupplierRecordsText, SelectionLine) {
    struct Cas {
        int selection;
        std::vector<std::int64_t> ids;
        bool seulementSelectionnes;
        const char* attendu;
    };
    // Identifier and whole-list selections have an empty line. The advanced one has only its
    // heading here, its conditions being given separately by MemoConditions().
    const Cas cas[] = {
        {sfEtablissement, {7}, true, "Fournisseurs sélectionnés"},
        {sfEtablissement, {}, true, "Fournisseurs de l'établissement"},
        {sfEtablissement, {7}, false, "Fournisseurs de l'établissement"},
        {sfNonMouvementes, {}, false, "Fournisseurs non mouvementés"},
        {sfAlimentaires, {}, false, "Fournisseurs de denrées alimentaires"},
        {sfMot, {}, false, "Sélection sur le mot : BUREAU"},
        {sfIdentifiant, {}, false, ""},
        {sfAvancee, {}, false, "Sélection avancée :"},
        {sfTout, {}, false, ""},
    };
    // The same search text is passed in every case, so the cases other than sfMot also check that
    // it does not leak into their line.
    for (const Cas& k : cas)
        EXPECT_EQ(LibelleSelection(NouvelleSelectionFournisseurs(k.selection, 3, k.ids), k.seulementSelectionnes,
                                   QStringLiteral("BUREAU")),
                  QString::fromUtf8(k.attendu))
            << k.selection;
}

TEST_F(SupplierRecords, RecordsShowBankDetailsByTheSepaSetting) {
    // Both settings run on the same rows, and an expectation written with !sepa must hold in one
    // pass and fail in the other.
    for (bool sepa : {true, false}) {
        SCOPED_TRACE(sepa ? "SEPA on" : "SEPA off");
        dm->SetSepaActif(sepa);
        const QStringList p = imprimer(liFiches, true, true);
        const QString tout = p.join(QLatin1Char('\n'));
        // The records' header names the académie as "Académie de ".
        EXPECT_TRUE(tout.contains(QStringLiteral("Académie de "))) << tout.toStdString();
        EXPECT_FALSE(tout.contains(QStringLiteral("Académie :"))) << tout.toStdString();
        // ALPHA is a SEPA supplier: IBAN and BIC either way.
        EXPECT_TRUE(tout.contains(QStringLiteral("FR76 3000 6000 0112 3456 7890 189")));
        // Looks at the line of the IBAN itself: the BIC must stand beside it, not merely somewhere
        // on the pages.
        EXPECT_TRUE(ligne(tout, QStringLiteral("FR76 3000")).contains(QStringLiteral("B.I.C. : AGRIFRPP882")))
            << ligne(tout, QStringLiteral("FR76 3000")).toStdString();
        // BETA is not: RIB cut and domiciliation when SEPA is off, IBAN and identifier lines when on.
        EXPECT_EQ(tout.contains(QStringLiteral("10096 00050 12345678901 12")), !sepa);
        EXPECT_EQ(tout.contains(QStringLiteral("CIC LYON")), !sepa);
        // Counts the records that show the identifier line. With SEPA on all three have it; with
        // SEPA off BETA prints his RIB and domiciliation in its place, which leaves two.
        EXPECT_EQ(tout.count(QRegularExpression(QStringLiteral("Identifiant +:"))), sepa ? 3 : 2);
        // Payee NORD has no SEPA: its RIB when SEPA is off; SUD always its IBAN.
        EXPECT_EQ(tout.contains(QStringLiteral("20041 01005 0500013M026 06")), !sepa);
        EXPECT_TRUE(tout.contains(QStringLiteral("FR14 2004 1010 0505 0001 3M02 606")));
        // One block for ALPHA and one for GAMMA whatever the setting; BETA has no payee and must
        // not print an empty block.
        EXPECT_EQ(tout.count(QStringLiteral("TIERS DU FOURNISSEUR")), 2);
    }
}

TEST_F(SupplierRecords, RecordsComputeTheEstablishmentAmountsAndTheUse) {
    const QString tout = imprimer(liFiches, false, true).join(QLatin1Char('\n'));
    // GAMMA: net 150 - 20 + ... : engaged + liquidated 170, engaged 20, so net 150; three reversements.
    const int gamma = tout.indexOf(QStringLiteral("FOURNISSEUR GAMMA TRAVAUX"));
    // Without this stop a missing title would leave -1, and mid() would then take the whole text
    // and find the labels on another supplier's record.
    ASSERT_GE(gamma, 0);
    // GAMMA has the highest number and the print is sorted by number, so the text from his title
    // to the end holds his record alone.
    const QString fiche = tout.mid(gamma);
    EXPECT_TRUE(ligne(fiche, QStringLiteral("Reversements")).contains(m("300.00")))
        << ligne(fiche, QStringLiteral("Reversements")).toStdString();
    EXPECT_TRUE(ligne(fiche, QStringLiteral("Liquidé net")).contains(m("150.00")));
    // Worked out as LiquideExercice(150, 300) = 450: the reversements are added back to the net
    // amount.
    EXPECT_TRUE(ligne(fiche, QStringLiteral("Liquidations en cours")).contains(m("450.00")))
        << ligne(fiche, QStringLiteral("Liquidations en cours")).toStdString();
    EXPECT_TRUE(fiche.contains(QStringLiteral("Fournisseur utilisé en reversement")));
    EXPECT_FALSE(fiche.contains(QStringLiteral("TIERS DU FOURNISSEUR"))) << "payees not asked for";
    // The record says that the supplier has payees even when the print was not asked to list them.
    EXPECT_TRUE(ligne(fiche, QStringLiteral("Tiers :")).contains(QStringLiteral("Oui")));
    EXPECT_TRUE(tout.contains(QStringLiteral("Fournisseur utilisé en liquidation")));
    EXPECT_TRUE(tout.contains(QStringLiteral("Fournisseur non utilisé")));
    // ALPHA comes first in the sort, so the first line with this label is his, the only one seeded
    // with a client reference.
    EXPECT_TRUE(ligne(tout, QStringLiteral("Référence client :")).contains(QStringLiteral("CLI-1")));

    const QString sans = imprimer(liFiches).join(QLatin1Char('\n'));
    EXPECT_FALSE(sans.contains(QStringLiteral("Engagements en cours"))) << "establishment block not asked for";
}

// The line printout treats a SEPA supplier differently from the record when SEPA is off: it shows
// both sets of bank details, where the record keeps to IBAN and BIC.
TEST_F(SupplierRecords, LinesCarryAllFourBankLinesOfASepaSupplierWhenSepaIsOff) {
    dm->SetSepaActif(false);
    QString tout = imprimer(liLignes, true).join(QLatin1Char('\n'));
    EXPECT_TRUE(tout.contains(QStringLiteral("LISTE DES FOURNISSEURS")));
    EXPECT_TRUE(tout.contains(QStringLiteral("Fournisseurs sélectionnés")));
    // ALPHA (SEPA): IBAN, BIC, RIB and domiciliation; BETA (not SEPA): RIB and domiciliation only.
    for (const char* t : {"FR76 3000 6000 0112 3456 7890 189", "AGRIFRPP882", "30006 00001 12345678901 89", "CA PARIS",
                          "10096 00050 12345678901 12", "CIC LYON", "20041 01005 0500013M026 06"})
        EXPECT_TRUE(tout.contains(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(tout.contains(QStringLiteral("Tiers : TIERS NORD")));

    dm->SetSepaActif(true);
    tout = imprimer(liLignes, false).join(QLatin1Char('\n'));
    // Two causes are at work here: the RIB and domiciliation texts disappear because SEPA is on,
    // and TIERS NORD because this second print does not ask for the payees.
    for (const char* t : {"30006 00001 12345678901 89", "CA PARIS", "10096 00050 12345678901 12", "TIERS NORD"})
        EXPECT_FALSE(tout.contains(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(tout.contains(QStringLiteral("FR76 3000 6000 0112 3456 7890 189")));
}

// A null SEPA mark counts as neither yes nor no, and the two printouts settle it in opposite ways
// when SEPA is off. Making them share one test of the mark would change one of them.
TEST_F(SupplierRecords, ASupplierWithoutSepaMarkKeepsHisIbanOnTheRecordAndHisRibOnTheLines) {
    base().Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, SEPA, IBAN, "
                   "BIC, RIB, DOMICILIATION, IDENTIFIANT) VALUES (5904, '05904D', 'DELTA SANS MARQUE', 1, NULL, "
                   "'FR7630004000031234567890143', 'BNPAFRPP', '30004000031234567890143', 'BNP LILLE', 'ID5904')");
    dm->SetSepaActif(false);
    // This supplier has no row linking him to the establishment, and the selection used is sfTout,
    // not sfEtablissement.
    const TabSelectionFournisseurs delta = NouvelleSelectionFournisseurs(sfTout, 1, {5904});
    struct Cas {
        int liste;
        bool iban, rib;
    } cas[] = {{liFiches, true, false}, {liLignes, false, true}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.liste);
        const QString tout = imprimer(k.liste, false, false, delta).join(QLatin1Char('\n'));
        // Stops here if the supplier is absent: the expectations that a bank detail is missing
        // would otherwise hold on an empty print.
        ASSERT_TRUE(tout.contains(QStringLiteral("DELTA SANS MARQUE"))) << tout.toStdString();
        EXPECT_EQ(tout.contains(QStringLiteral("FR76 3000 4000 0312 3456 7890 143")), k.iban) << tout.toStdString();
        EXPECT_EQ(tout.contains(QStringLiteral("30004 00003 12345678901 43")), k.rib) << tout.toStdString();
    }
    // The record keeps the identifier lines with the IBAN.
    EXPECT_TRUE(ligne(imprimer(liFiches, false, false, delta).join(QLatin1Char('\n')), QStringLiteral("Identifiant"))
                    .contains(QStringLiteral("ID5904")));
    // The rows of the suite are not seeded again between tests, and the test of the rejected
    // reversal order inserts its own supplier 5904; the row must be gone by then.
    base().Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 5904");
}

// No id is chosen and the flag is off, so the conditions given to the edition are what separates
// ALPHA from BETA.
TEST_F(SupplierRecords, LinesPrintTheAdvancedSelectionWithItsConditions) {
    ConditionList conditions{{1, opCommencePar, QStringLiteral("ALPHA"), {}, -1, -1}};
    const QString tout = imprimer(liLignes, false, false, NouvelleSelectionFournisseurs(sfAvancee, 1, {}), false, {},
                                  conditions)
                             .join(QLatin1Char('\n'));
    EXPECT_TRUE(tout.contains(QStringLiteral("Sélection avancée :")));
    // The condition is printed with the readable name of its field, not its number 1.
    EXPECT_TRUE(tout.contains(QStringLiteral("Raison sociale"))) << tout.toStdString();
    EXPECT_TRUE(tout.contains(QStringLiteral("ALPHA FOURNITURES")));
    EXPECT_FALSE(tout.contains(QStringLiteral("BETA SERVICES")));
}

// Compares whole lines, not fragments, because a computed amount that is zero must leave no text
// at all. BETA's line ends after three printed zeros, while GAMMA's goes on with 450, 300 and 150.
TEST_F(SupplierRecords, OverallOperationsLeaveZeroComputedAmountsBlank) {
    const QStringList p = imprimer(liOperationsGlobales);
    // Stops the test before p[0] is read if the print gave no page.
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains(QStringLiteral("Fournisseurs - Opérations globales")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("LIQUIDE NET")));
    // BETA: no liquidation, no reversement: nothing after its four stored amounts.
    EXPECT_EQ(ligne(p[0], QStringLiteral("BETA SERVICES")),
              QStringLiteral("05902B BETA SERVICES ") + (QStringList{m("0"), m("0"), m("0")}.join(QLatin1Char(' '))));
    // GAMMA: liquidated in the year 150 + 300 reversed, reversements 300, net 150.
    EXPECT_EQ(ligne(p[0], QStringLiteral("GAMMA TRAVAUX")),
              QStringLiteral("05903C GAMMA TRAVAUX ") +
                  (QStringList{m("20"), m("170"), m("10"), m("450"), m("300"), m("150")}.join(QLatin1Char(' '))));
}

TEST_F(SupplierRecords, HistoryPrintsEachSupplierOnItsOwnPages) {
    const QStringList p = imprimer(liHistorique);
    // One page per supplier in number order, which is what lets the rest of the test take p[0],
    // p[1] and p[2] as ALPHA, BETA and GAMMA.
    ASSERT_EQ(p.size(), 3) << p.join(QStringLiteral("\n----\n")).toStdString();
    const QString alpha = p[0], beta = p[1], gamma = p[2];
    EXPECT_TRUE(alpha.contains(QStringLiteral("Fournisseur : ALPHA FOURNITURES")));
    // Expects the 50 still available on the commitment, not the 100 first committed.
    EXPECT_TRUE(ligne(alpha, QStringLiteral("BC-15")).contains(m("50.00")));
    EXPECT_FALSE(alpha.contains(QStringLiteral("Liquidations en attente")));
    // The reimputed line: its certificate, then the reimputed amount; the second line of the same
    // liquidation after the reimputation line prints whole again but without the reference.
    const QString reimputee = ligne(alpha, QStringLiteral("Certificat de réimputation n° 4"));
    EXPECT_TRUE(reimputee.contains(m("280.40"))) << reimputee.toStdString();
    // The reimputed amount stands on its own line with a minus sign, under the full 280.40, so the
    // two lines together give the 240.40 that remains.
    EXPECT_TRUE(ligne(alpha, QStringLiteral("REIMPUTATION")).contains(m("-40.00")));
    EXPECT_TRUE(ligne(alpha, m("60.00")).startsWith(QStringLiteral("593 5912")))
        << ligne(alpha, m("60.00")).toStdString();
    EXPECT_FALSE(ligne(alpha, m("60.00")).contains(QStringLiteral("FACT-77")));
    // The line the reimputation created names its certificate; one of a pending reimputation is left out.
    QStringList certifiees;
    for (const QString& l : alpha.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("Certificat de réimputation n° 4"))) certifiees << l.simplified();
    // Both the reimputed line and the line the reimputation created name the certificate. The
    // count is asserted first because the second entry is read just after.
    ASSERT_EQ(certifiees.size(), 2) << alpha.toStdString();
    // It follows the 60.00 line of the same liquidation on the same page: its amount and reference alone.
    EXPECT_EQ(certifiees[1], m("40.00") + QStringLiteral(" Certificat de réimputation n° 4"));
    // This amount belongs to reimputation 5902, which has no certificate yet; printing it would
    // also raise the mandated total to 373.73.
    EXPECT_FALSE(alpha.contains(m("33.33")));
    // The mandated total adds the effective amounts: 280.40 - 40 + 60 + 40.
    bool totalMandate = false;
    for (const QString& l : alpha.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("Total :")) && l.contains(m("340.40"))) totalMandate = true;
    EXPECT_TRUE(totalMandate) << alpha.toStdString();
    EXPECT_TRUE(alpha.contains(QStringLiteral("REJET = I : Mauvaise imputation, D : Dépassement de crédit, A : Autre motif")));

    EXPECT_TRUE(beta.contains(QStringLiteral("Fournisseur : BETA SERVICES")));
    EXPECT_TRUE(beta.contains(QStringLiteral("Aucune opération pour ce fournisseur")));
    // The message for an empty history must come only when no section has a line, so its absence
    // on ALPHA's page is checked as well.
    EXPECT_FALSE(alpha.contains(QStringLiteral("Aucune opération pour ce fournisseur")));

    EXPECT_TRUE(gamma.contains(QStringLiteral("Reversements")));
    bool totalReversements = false;
    for (const QString& l : gamma.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("Total :")) && l.contains(m("300.00"))) totalReversements = true;
    EXPECT_TRUE(totalReversements) << gamma.toStdString();

    // A print of many suppliers reads each query once for every supplier of the establishment: the
    // same pages, and the operations of a supplier not printed (GAMMA's reversements) stay out.
    const TabSelectionFournisseurs deux = NouvelleSelectionFournisseurs(sfEtablissement, 1, {5901, 5902});
    // Two suppliers stay under the default threshold of 20, so each query of the history is read
    // once per supplier here.
    const QStringList parFournisseur = imprimer(liHistorique, false, false, deux);
    // The threshold is static and shared by all editions, so it is saved here and put back after
    // the grouped print; otherwise the following tests would print in the grouped way.
    const int seuil = TEditionFournisseurs::SeuilHistoriqueGroupe;
    // Two suppliers are above a threshold of 0, which forces the grouped reading without seeding
    // more than twenty.
    TEditionFournisseurs::SeuilHistoriqueGroupe = 0;
    const QStringList groupe = imprimer(liHistorique, false, false, deux);
    TEditionFournisseurs::SeuilHistoriqueGroupe = seuil;
    ASSERT_EQ(parFournisseur.size(), 2);
    // Both ways of reading must give the same text page for page, so a change to one way of
    // reading has to be made to the other.
    EXPECT_EQ(groupe, parFournisseur);
    EXPECT_FALSE(groupe.join(QLatin1Char('\n')).contains(QStringLiteral("Reversements")));
}

// The texts of the history's line that holds the cell `texte`, left to right, read from the page dump
// (a line's cells share their top); empty when no line holds it.
static QStringList cellules(const QString& dump, const QString& texte) {
    // Takes the first number of an element as its left, the second as its top, passes over the
    // next two columns and two more characters, and captures the rest of the line as the text,
    // blanks included. Lines of another form do not match and are skipped.
    static const QRegularExpression element(QStringLiteral("^ *(\\S+) +(\\S+) +\\S+ +\\S+ .. (.*)$"));
    std::vector<std::tuple<QString, double, double, QString>> elements;  // page, top, left, text
    QString page;
    for (const QString& l : dump.split(QLatin1Char('\n'))) {
        // The page's heading line serves as its key, so cells at the same height on two different
        // pages are not taken for one line.
        if (l.startsWith(QStringLiteral("==="))) page = l;
        const QRegularExpressionMatch m = element.match(l);
        if (m.hasMatch()) elements.emplace_back(page, m.captured(2).toDouble(), m.captured(1).toDouble(), m.captured(3));
    }
    for (const auto& [p, haut, gauche, t] : elements) {
        // The whole cell must equal the text asked for, unlike ligne(), which accepts a part of a
        // line.
        if (t != texte) continue;
        std::vector<std::pair<double, QString>> ligne;
        // Tops are compared exactly. This works because both numbers were read from the dump's
        // text, where the cells of one line carry the same figure.
        for (const auto& [p2, haut2, gauche2, t2] : elements)
            if (p2 == p && haut2 == haut) ligne.emplace_back(gauche2, t2);
        // Pairs sort by their left position first, which gives the reading order whatever the
        // order of the elements in the dump.
        std::sort(ligne.begin(), ligne.end());
        QStringList r;
        for (const auto& c : ligne) r << c.second;
        return r;
    }
    return {};
}

// A reversal order rejected by the accountant prints the reason the rejections set gave it, and its
// amount stays out of the total; both reversements entered, their slip issued and the rejection
// received by the programs themselves.
TEST_F(SupplierRecords, HistoryPrintsTheReasonOfARejectedReversalOrder) {
    // This supplier and his budget line are left for the suite's final cleaning, whose id ranges
    // cover them.
    auto& c = base();
    c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES "
              "(5904, '05904D', 'DELTA REPRISES', 1)");
    c.Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) VALUES "
              "('0750001A', '05904D', 5904)");
    // IGNORE accepts a base where the reference account already exists. The account is not removed
    // by vider(), so later runs on the same base meet it again.
    c.Execute("INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
              "(6068, '6068', 'Autres matières et fournitures', 'D')");
    // Looks the reference up by its number, so it works whether account 6068 was already there
    // under another id or has just been inserted.
    c.Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) SELECT 5901, COMPTE_REFERENCE_ID, "
              "'0750001A' FROM COMPTES_REFERENCES WHERE NUMERO = '6068'");
    c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, VALIDE) VALUES (5902, 5901, 5901, 'O')");
    using namespace qor::pilvo::suppliers_test;
    EntrerReversement(*state, 5902, 5904, "25", "AVOIR-D1");
    const std::int64_t rejete = EntrerReversement(*state, 5902, 5904, "35", "AVOIR-D2");
    // Issued after both entries so that the slip covers the two orders, and before the rejection,
    // which needs the slip's number and the number of the rejected order.
    const int bordereau = EmettreBordereau(*state);
    RecevoirRejets(*state, bordereau, {NumeroOrdre(*state, rejete)}, "D");

    // Built here without imprimer() because the check needs the page dump: an empty cell leaves no
    // trace in the squeezed text of a PDF, while the dump lets the last cell of a line be
    // identified.
    TEditionFournisseurs edition(*dm, NouvelleSelectionFournisseurs(sfEtablissement, 1, {5904}), {}, {});
    OptionsImpressionFournisseurs o;
    o.liste = liHistorique;
    o.seulementSelectionnes = true;
    auto etat = edition.Creer(o, TEntetePage::Courant());
    ASSERT_TRUE(etat);
    const QString dump = etat->render()->textDump();
    const QStringList garde = cellules(dump, QStringLiteral("AVOIR-D1")), rejetee = cellules(dump, QStringLiteral("AVOIR-D2"));
    // An empty list means the reference was not found; back() may not be called on it, so the test
    // stops and shows the dump.
    ASSERT_FALSE(rejetee.isEmpty()) << dump.toStdString();
    // The reason is the last cell of a rejected line. The kept reversement has none, so its line
    // ends with the date before it.
    EXPECT_EQ(rejetee.back(), QStringLiteral("D")) << rejetee.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(garde.isEmpty());
    EXPECT_EQ(garde.back(), QStringLiteral("15/03/2024")) << garde.join(QLatin1Char('|')).toStdString();
    // Only the 25 that was kept is counted; with the rejected 35 the total would be 60.
    const QStringList total = cellules(dump, QStringLiteral("Total :"));
    EXPECT_TRUE(total.contains(m("25.00"))) << total.join(QLatin1Char('|')).toStdString();
}

TEST_F(SupplierRecords, OnlyTheChosenSupplierPrintsAndAListWithoutChoicePrintsAllDisplayed) {
    // The one chosen id must limit the print, and the line under the title must say that it shows
    // chosen suppliers, not the establishment's.
    QString tout = imprimer(liOperationsGlobales, false, false, NouvelleSelectionFournisseurs(sfEtablissement, 1, {5903}))
                       .join(QLatin1Char('\n'));
    EXPECT_TRUE(tout.contains(QStringLiteral("GAMMA TRAVAUX")));
    EXPECT_FALSE(tout.contains(QStringLiteral("ALPHA FOURNITURES")));
    EXPECT_TRUE(tout.contains(QStringLiteral("Fournisseurs sélectionnés")));

    // The word selection with its search text: what the list showed.
    tout = imprimer(liOperationsGlobales, false, false, NouvelleSelectionFournisseurs(sfMot, 1, {}), false,
                    QStringLiteral("TRAVAUX"))
               .join(QLatin1Char('\n'));
    EXPECT_TRUE(tout.contains(QStringLiteral("Sélection sur le mot : TRAVAUX")));
    EXPECT_TRUE(tout.contains(QStringLiteral("GAMMA TRAVAUX")));
    EXPECT_FALSE(tout.contains(QStringLiteral("BETA SERVICES")));
}

// Breaks one of the history's queries and expects the failure to leave OuvrirHistorique as an
// EQorError, so that a print stops instead of showing a history with a section missing.
TEST_F(SupplierRecords, AnUnreadableHistoryStopsThePrintWithItsMessage) {
    dm->ListeEngagementsEnCours();
    dm->ListeLiquidationsEnCours();
    dm->ListeLiquidationsMandatees();
    dm->ListeReversements();
    // The query keeps its :FOURNISSEUR_ID parameter and names a table that does not exist, so it
    // is the reading that fails, not the setting of the parameter.
    dm->qrListeRev.SetSQL(QStringLiteral("SELECT 1 FROM TABLE_ABSENTE_59 WHERE ID = :FOURNISSEUR_ID"));
    try {
        dm->OuvrirHistorique(5901);
        // Reached only if no error was raised. The catch is written out, not left to a macro,
        // because the message is compared too.
        ADD_FAILURE() << "no error";
    } catch (const EQorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Echec à la lecture de l'historique des opérations"));
    }
}

}  // namespace
