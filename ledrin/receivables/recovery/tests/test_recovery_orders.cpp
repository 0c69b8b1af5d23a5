// Recovery orders: the entry's checks and save, the list kept to the user's establishments, the
// numbering that a first printing commits only once printed, the slip waiting for its validation
// (message 430), a printed order refused to modification and deletion (message 319), and the
// validation into receivables, once per order even when asked twice.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "framework/bank_identifiers.h"
#include "framework/record_fingerprint.h"
#include "ledrin/receivables/recovery/recovery_orders.h"
#include "ledrin/receivables/recovery/slip_report.h"
#include "platform/report/report_output.h"
#include "platform/report/document.h"
#include "platform/db/db_error.h"

using namespace receivables_test;
using namespace qor::ledrin::recovery;
using qor::Currency;

namespace {

// The same id is written out as a literal in SetUp's inserts, in the receivables the validation
// test expects and in the lock test's query; change them together.
constexpr long long kCompteParticulier = 990007;

// GoogleTest builds a new fixture object for each test, so `poste` exists before SetUp prepares
// the base, and the ids in `comptes` are valid only once SetUp has run.
class Recouvrement : public ::testing::Test {
  protected:
    void SetUp() override {
        comptes = PreparerBase();
        // An account is offered for orders through its reference account: function 'PAR' is tied
        // to reference 990007, and the accounts inserted below point to it. Without that row the
        // entry dialog's account list would lack 41198.
        Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (990007, '41198')"));
        Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990007, 'PAR')"));
        // Both establishments get an account 41198 under the same reference. The one of 0750001A
        // (990017) is there to be left out: the account list of 0750002B must hold a single line.
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) "
                           "VALUES (990007, '0750002B', '41198', 'Particuliers', 990007), "
                           "(990017, '0750001A', '41198', 'Particuliers', 990007)"));
        // The letter is stored with a trailing blank on purpose; the receivable numbers expected
        // after a validation, such as 18CB200000410, contain no blank.
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS = 'B ' WHERE ETABLISSEMENT_ID = '0750002B'"));
    }
    // Orders go before slips because a printed order carries the BORDEREAU_ID of its slip. Only
    // slips of origin 'OR' are removed, so slips of another origin in the base stay.
    void TearDown() override {
        Sql(QStringLiteral("DELETE FROM ORDRES_RECOUVREMENT"));
        Sql(QStringLiteral("DELETE FROM BORDEREAUX WHERE ORIGINE = 'OR'"));
    }
    // An entry that passes each check as it stands, so a test changes just the field it is about.
    // `adresse2` is left empty, and the two documents per order give the piece counts expected on
    // the slip.
    static SaisieOrdre Ordre(int euros = 100, const char* debiteur = "SARL DUPONT") {
        SaisieOrdre s;
        s.etablissementId = QString::fromLatin1(kCollege);
        s.compteId = kCompteParticulier;
        s.montant = Currency::fromUnits(euros);
        s.reference = QStringLiteral("LOYER 2016");
        s.nbPieces = 2;
        s.noTitreOrigine = 14;
        s.noBordOrigine = 3;
        s.debiteur = QString::fromLatin1(debiteur);
        s.adresse1 = QStringLiteral("1 RUE HAUTE");
        s.codePostal = QStringLiteral("75005");
        // In lower case on purpose: the save test reads back PARIS, which shows that the
        // conversion is done by the save.
        s.ville = QStringLiteral("paris");
        return s;
    }
    // The user's list holds a single establishment, 0750002B. Whatever belongs to 0750001A is
    // therefore outside it, which the refusal and list tests rely on.
    TdmVisuRecouvrement saisie() { return TdmVisuRecouvrement(*poste.dm, College(), {QString::fromLatin1(kCollege)}); }
    // Takes the workstation as a parameter so that a test can print or validate from a second one,
    // with its own transaction and locks.
    TdmRecouvrementDocuments documents(Poste& p) {
        return TdmRecouvrementDocuments(*p.dm, College(), {QString::fromLatin1(kCollege)});
    }
    Comptes comptes;
    Poste poste;
};

}  // namespace

// The dialog's checks in order, the first failure's message; nothing is stored.
TEST_F(Recouvrement, BadInputIsRefusedWithItsMessage) {
    auto dm = saisie();
    // Only this account counts as offered. `comptes.divers` is an account id of the prepared base,
    // yet it is refused with 158 because it is not in this list.
    const std::vector<std::int64_t> offerts{kCompteParticulier};
    // Each case gives a label, one change to a valid entry and the message number expected, 0
    // meaning accepted. Clearing `adresse1` alone empties both address lines, since Ordre() leaves
    // the second blank; with `adresse2` filled the same entry passes. Zero documents are accepted,
    // minus one is not.
    const struct {
        const char* quoi;
        std::function<void(SaisieOrdre&)> changer;
        int attendu;
    } cas[] = {
        {"établissement hors liste", [](SaisieOrdre& s) { s.etablissementId = QStringLiteral("0750001A"); }, 45},
        {"établissement vide", [](SaisieOrdre& s) { s.etablissementId.clear(); }, 45},
        {"compte non proposé", [&](SaisieOrdre& s) { s.compteId = comptes.divers; }, 158},
        {"montant nul", [](SaisieOrdre& s) { s.montant = Currency(); }, 161},
        {"référence blanche", [](SaisieOrdre& s) { s.reference = QStringLiteral("  "); }, 300},
        {"pièces négatives", [](SaisieOrdre& s) { s.nbPieces = -1; }, 290},
        {"titre 0", [](SaisieOrdre& s) { s.noTitreOrigine = 0; }, 284},
        {"bordereau 0", [](SaisieOrdre& s) { s.noBordOrigine = 0; }, 285},
        {"nom vide", [](SaisieOrdre& s) { s.debiteur = QStringLiteral(" "); }, 286},
        {"deux adresses vides", [](SaisieOrdre& s) { s.adresse1.clear(); }, 287},
        {"code postal vide", [](SaisieOrdre& s) { s.codePostal.clear(); }, 288},
        {"code postal trop long", [](SaisieOrdre& s) { s.codePostal = QStringLiteral("750051"); }, 288},
        {"ville vide", [](SaisieOrdre& s) { s.ville.clear(); }, 289},
        {"seconde ligne d'adresse seule", [](SaisieOrdre& s) { s.adresse1.clear(); s.adresse2 = QStringLiteral("BP 4"); }, 0},
        {"aucune pièce", [](SaisieOrdre& s) { s.nbPieces = 0; }, 0},
    };
    // The entry is built afresh for each case, so one case's change never reaches the next and the
    // number returned can come only from the field just changed.
    for (const auto& c : cas) {
        SaisieOrdre s = Ordre();
        c.changer(s);
        EXPECT_EQ(dm.Controler(s, offerts), c.attendu) << c.quoi;
    }
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT")), 0);
    // The accounts offered are those of function 'PAR' of the establishment.
    const auto liste = dm.RempirComboCptLiaisons(QString::fromLatin1(kCollege));
    // An ASSERT, because the next line reads the first element and would go out of bounds on an
    // empty list.
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].Ligne(), "41198 - Particuliers");
}

// The save: creation dated by the working date, the town in upper case; a modification dates the
// order again; the list keeps to the user's establishments, sorted by date or account.
TEST_F(Recouvrement, SaveAndListKeepToTheUsersEstablishments) {
    auto dm = saisie();
    // The id argument is 0 at creation, as there is no row yet; the call returns the id of the
    // order it inserted, which the later calls use.
    const auto a = dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(100));
    const auto b = dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(50, "M. MARTIN"));
    // The trailing 1 is `NUMERO IS NULL`: saving gives an order no number, that comes with its
    // printing. The date is the working date, 2018-06-15, not the machine's.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(VILLE, ' ', DATE_SAISIE, ' ', NUMERO IS NULL) FROM ORDRES_RECOUVREMENT "
                                   "WHERE ORDRE_RECOUVREMENT_ID = %1").arg(a)),
              "PARIS 2018-06-15 1");
    // An order of another establishment is not the user's.
    Sql(QStringLiteral("INSERT INTO ORDRES_RECOUVREMENT (ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, COMPTE_CG_ID, MONTANT, "
                       "DATE_SAISIE) VALUES (990001, '0750001A', 990017, 10, '2018-01-01')"));
    // Both orders were dated 15 June by the save, so their dates are set apart by hand: `a` on 1
    // June, `b` on 10 June. Both lie before the working date, which lets the later modification
    // move `a` behind `b`.
    Sql(QStringLiteral("UPDATE ORDRES_RECOUVREMENT SET DATE_SAISIE = '2018-06-01' WHERE ORDRE_RECOUVREMENT_ID = %1").arg(a));
    Sql(QStringLiteral("UPDATE ORDRES_RECOUVREMENT SET DATE_SAISIE = '2018-06-10' WHERE ORDRE_RECOUVREMENT_ID = %1").arg(b));
    // The last argument picks the sort, 0 for the date and 1 for the account. The table holds
    // three orders here; two come back because 990001 belongs to the other establishment.
    auto l = dm.RemplitGrilleVisu(0, QString(), 0);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].id, a);
    EXPECT_EQ(l[0].compte, "41198");
    // Reading one order by its id applies the same limit as the list: the result is empty, not an
    // exception.
    EXPECT_FALSE(dm.GetAOrdreRecouvrement(990001).has_value());
    SaisieOrdre m = Ordre(120);
    qor::EmpreinteEnregistrement chargee;  // what the dialog loads
    // The read also fills the fingerprint of the row as loaded. The modification below hands it
    // back, and the save uses it to detect that the row changed in between.
    ASSERT_TRUE(dm.GetAOrdreRecouvrement(a, &chargee));
    dm.Enregistrer(TdmVisuRecouvrement::Mode::Modification, a, m, &chargee);
    l = dm.RemplitGrilleVisu(1, QString::fromLatin1(kCollege), 0);
    ASSERT_EQ(l.size(), 2u);
    // `a` now bears 15 June and `b` still 10 June, so their places are swapped compared with the
    // first list.
    EXPECT_EQ(l[0].id, b);  // dated again: after the other one
    EXPECT_EQ(l[1].montant, Currency::fromUnits(120));
    EXPECT_EQ(dm.GetAOrdreRecouvrement(a)->montant, Currency::fromUnits(120));
    // A deletion works from the id alone: the entry passed is empty and, unlike for a
    // modification, no fingerprint is given.
    dm.Enregistrer(TdmVisuRecouvrement::Mode::Suppression, b, {});
    EXPECT_EQ(dm.RemplitGrilleVisu(0, QString(), 1).size(), 1u);
}

// A preview closed unprinted leaves the orders waiting and no slip; printed: slip 1, orders 1 to n in
// entry order; a new print waits for the validation (430); a printed order is refused (319); the
// validation makes one receivable per order with consecutive entry numbers, once; the next slip
// and orders carry on.
TEST_F(Recouvrement, PrintingNumbersOnlyWhenPrintedAndValidationMakesReceivables) {
    auto dm = saisie();
    std::vector<std::int64_t> ids;
    // Amounts 10, 20 and 30 differ so that the receivables made later can be matched to their
    // orders; the ids are kept in entry order for the same reason.
    for (int i = 1; i <= 3; ++i) ids.push_back(dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(10 * i)));
    auto docs = documents(poste);
    int vus = 0;
    // The callback stands for the preview, and its result says whether the document was printed.
    // It runs when the slip and its orders are already known, hence the three orders seen; false
    // undoes the numbering and makes Editer return nothing.
    EXPECT_FALSE(docs.Editer(QString::fromLatin1(kCollege), [&](const EditionBordereau& b) {
        vus = static_cast<int>(b.ordres.size());
        return false;
    }));
    EXPECT_EQ(vus, 3);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'OR'")), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE NUMERO IS NULL")), 3);

    const auto edition = docs.Editer(QString::fromLatin1(kCollege), [](const EditionBordereau&) { return true; });
    ASSERT_TRUE(edition);
    // Still number 1: the preview given up above used up neither a slip number nor order numbers.
    EXPECT_EQ(edition->numeroBordereau, 1);
    // `ordres` and `numeros` run in parallel: the order at index i received the number at index i,
    // here ids[0] to ids[2] with 1 to 3.
    EXPECT_EQ(edition->ordres, ids);
    EXPECT_EQ(edition->numeros, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY ORDRE_RECOUVREMENT_ID) FROM ORDRES_RECOUVREMENT "
                                   "WHERE BORDEREAU_ID = %1").arg(edition->bordereauId)),
              "1,2,3");
    // The slip is dated by the working date, and its total of earlier slips is still null while it
    // waits for validation.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO, ' ', DATE_EDITION, ' ', TOTAL_ANTERIEURS IS NULL) FROM BORDEREAUX "
                                   "WHERE BORDEREAU_ID = %1").arg(edition->bordereauId)),
              "1 2018-06-15 1");

    // A printed order no longer changes; another one waits for the slip's validation.
    EXPECT_THROW(dm.Enregistrer(TdmVisuRecouvrement::Mode::Modification, ids[0], Ordre(99)), EOrdreEdite);
    EXPECT_THROW(dm.Enregistrer(TdmVisuRecouvrement::Mode::Suppression, ids[1], {}), EOrdreEdite);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE MONTANT = 99")), 0);
    // Entry stays open while a slip waits; only a new print is blocked. This order is picked up by
    // the second slip below.
    const auto quatrieme = dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(40));
    int refus = 0;
    // The callback would accept the print, so the empty result comes from the refusal itself. The
    // message number is handed back through `refus`, without an exception.
    EXPECT_FALSE(docs.Editer(QString::fromLatin1(kCollege), [](const EditionBordereau&) { return true; }, &refus));
    EXPECT_EQ(refus, 430);
    // A reprint is given only for a validated slip; the same call succeeds further down, once
    // ValiderBordereau has run.
    EXPECT_FALSE(docs.Reediter(edition->bordereauId));  // not validated yet

    // An existing receivable with entry number 40 shows that validation continues the
    // establishment's numbering: the three new ones take 41, 42 and 43, visible in the numbers
    // ending 410, 420 and 430.
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ETABLISSEMENT_ID, NUMERO_SAISIE) "
                       "VALUES (990050, 'X', '0750002B', 40)"));
    // The result is the number of orders this call turned into receivables, which is what makes a
    // repeated call recognisable by its 0.
    EXPECT_EQ(docs.ValiderBordereau(edition->bordereauId), 3);
    // Each item reads receivable number, order number, amount and account. The join to the
    // versions would repeat a receivable having several, so three items also mean one version
    // each.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(C.NUMERO, '/', C.ORDRE, '/', CAST(V.MONTANT_TOTAL AS DECIMAL(8,2)), "
                                   "'/', V.COMPTE_CG_ID) ORDER BY C.NUMERO_SAISIE) FROM CREANCES C JOIN VERSIONS_CREANCES V "
                                   "ON V.CREANCE_ID = C.CREANCE_ID WHERE C.ORDRE_RECOUVREMENT_ID IS NOT NULL")),
              "18CB200000410/1/10.00/990007,18CB200000420/2/20.00/990007,18CB200000430/3/30.00/990007");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE DATE_VALIDATION = '2018-06-15'")), 3);
    // Asked again: nothing left to validate, nothing written.
    EXPECT_EQ(docs.ValiderBordereau(edition->bordereauId), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE ORDRE_RECOUVREMENT_ID IS NOT NULL")), 3);
    const auto reedition = docs.Reediter(edition->bordereauId);
    ASSERT_TRUE(reedition);
    EXPECT_EQ(reedition->numeros, (std::vector<int>{1, 2, 3}));

    const auto suivante = docs.Editer(QString::fromLatin1(kCollege), [](const EditionBordereau&) { return true; });
    ASSERT_TRUE(suivante);
    // The reprint just before took no slip number, and order numbers go on across slips: the
    // fourth order gets 4 and does not restart at 1.
    EXPECT_EQ(suivante->numeroBordereau, 2);
    EXPECT_EQ(suivante->ordres, std::vector<std::int64_t>{quatrieme});
    EXPECT_EQ(suivante->numeros, std::vector<int>{4});
}

// Two users: while one prints the establishment's orders, the other's save of one of them waits and
// is refused (240); after the print it is refused as printed (319).
TEST_F(Recouvrement, SaveDuringAnotherUsersPrintIsRefused) {
    auto dm = saisie();
    const auto id = dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(100));
    Poste autre;
    TdmVisuRecouvrement dmAutre(*autre.dm, College(), {QString::fromLatin1(kCollege)});
    auto docs = documents(poste);
    bool refuse = false;
    // Both workstations run on this one thread, so the save inside the callback cannot outlast the
    // print: it ends only when its wait for the lock is given up. The exception is the lock's even
    // though no fingerprint is passed, so the lock is sought before the comparison.
    ASSERT_TRUE(docs.Editer(QString::fromLatin1(kCollege), [&](const EditionBordereau&) {
        try {
            dmAutre.Enregistrer(TdmVisuRecouvrement::Mode::Modification, id, Ordre(5));
        } catch (const qor::EDBMAJDeadLock&) {
            refuse = true;
        }
        // The other user's refusal does not disturb the print, which is confirmed as usual.
        return true;
    }));
    EXPECT_TRUE(refuse);
    // Once the print is over the lock is gone and the save gets through to the order itself, where
    // the refusal becomes a lasting one.
    EXPECT_THROW(dmAutre.Enregistrer(TdmVisuRecouvrement::Mode::Modification, id, Ordre(5)), EOrdreEdite);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CAST(MONTANT AS DECIMAL(8,2)) FROM ORDRES_RECOUVREMENT")), "100.00");
}

// Two workstations open one order; B saves first. A's save is refused and B's order kept; a
// modification given nothing of what its dialog loaded is refused the same way.
TEST_F(Recouvrement, TheLaterOfTwoModificationsIsRefusedAndKeepsTheFirst) {
    auto dm = saisie();
    const auto id = dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(100));
    Poste autre;
    TdmVisuRecouvrement dmAutre(*autre.dm, College(), {QString::fromLatin1(kCollege)});
    qor::EmpreinteEnregistrement a, b;
    // Both fingerprints are taken before either side saves, so they describe the same state of the
    // row; the save through `b` then makes `a` out of date.
    ASSERT_TRUE(dm.GetAOrdreRecouvrement(id, &a));
    ASSERT_TRUE(dmAutre.GetAOrdreRecouvrement(id, &b));
    dmAutre.Enregistrer(TdmVisuRecouvrement::Mode::Modification, id, Ordre(80, "M. MARTIN"), &b);
    qor::EmpreinteEnregistrement jamaisChargee;
    // Three ways of not knowing the current row: an outdated fingerprint, one never filled and
    // none at all. The cast is required, as a bare nullptr has another type than the two addresses
    // and the braced list could not be deduced.
    for (qor::EmpreinteEnregistrement* e : {&a, &jamaisChargee, static_cast<qor::EmpreinteEnregistrement*>(nullptr)}) {
        try {
            dm.Enregistrer(TdmVisuRecouvrement::Mode::Modification, id, Ordre(120), e);
            ADD_FAILURE() << "EEnregistrementModifie expected";
        } catch (const qor::EEnregistrementModifie& r) {
            EXPECT_EQ(r.Message(), qor::EEnregistrementModifie::Texte());
        }
        // A refusal must close its transaction; left open, it would keep its locks and the next
        // save from either workstation could be held up.
        EXPECT_FALSE(poste.dm->InTransaction());
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CAST(MONTANT AS DECIMAL(8,2)), ' ', DEBITEUR) FROM ORDRES_RECOUVREMENT")),
                  "80.00 M. MARTIN");
    }
    // Reloaded, it saves; its second save compares with what its first one wrote.
    ASSERT_TRUE(dm.GetAOrdreRecouvrement(id, &a));
    dm.Enregistrer(TdmVisuRecouvrement::Mode::Modification, id, Ordre(120), &a);
    // No reload in between: this passes because the first save also updates the fingerprint behind
    // the pointer. Otherwise `a` would be outdated by its own save and 130 refused.
    dm.Enregistrer(TdmVisuRecouvrement::Mode::Modification, id, Ordre(130), &a);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CAST(MONTANT AS DECIMAL(8,2)) FROM ORDRES_RECOUVREMENT")), "130.00");
}

// An amount with more decimals than the year keeps is refused by the save itself, at creation as at
// modification, with the amount named; nothing written.
TEST_F(Recouvrement, AnAmountBeyondTheYearsDecimalsIsRefused) {
    auto dm = saisie();
    const auto id = dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(100));
    // The fingerprint is loaded anew in each pass, so at modification the refusal can come only
    // from the amount and not from an outdated row.
    for (const bool creation : {true, false}) {
        SCOPED_TRACE(creation ? "creation" : "modification");
        SaisieOrdre s = Ordre(100);
        // Three decimals, which fromUnits() cannot produce from whole units. The message must
        // quote 99.995 as typed, so the amount may not be rounded before it is refused.
        s.montant = *Currency::parseDecimal(QStringLiteral("99.995"));
        qor::EmpreinteEnregistrement chargee;
        ASSERT_TRUE(dm.GetAOrdreRecouvrement(id, &chargee));
        try {
            dm.Enregistrer(creation ? TdmVisuRecouvrement::Mode::Creation : TdmVisuRecouvrement::Mode::Modification,
                           creation ? 0 : id, s, &chargee);
            ADD_FAILURE() << "EMontantDecimales expected";
        } catch (const qor::EMontantDecimales& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Montant : « 99.995 »"))) << e.Message().toStdString();
        }
        EXPECT_FALSE(poste.dm->InTransaction());
        // Four decimals matter: cast to two, a stored 99.995 would itself read 100.00 and the test
        // would pass wrongly. Joining the rows into one text also shows any second order created
        // by mistake.
        EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CAST(MONTANT AS DECIMAL(8,4))) FROM ORDRES_RECOUVREMENT")),
                  "100.0000");
    }
}

// The slip of 25 orders read back by pdftotext: twenty lines on its first page closed by " A
// REPORTER" (the earlier slip included), "REPORT" opening the second, and lines A, B and C.
TEST_F(Recouvrement, SlipOfTwentyFiveOrdersCarriesItsAmountsOver) {
    // A process may hold only one Qt application object, and several tests of this program need
    // one to render, hence the test on qApp. Qt keeps referring to argc and argv for as long as
    // the application lives, so they are static and not locals.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_recovery_orders";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    auto dm = saisie();
    auto docs = documents(poste);
    // The first slip holds one order of 5.00 with one document, figures that cannot be confused
    // with the second slip's tens. They become line B there.
    SaisieOrdre premier = Ordre(5);
    premier.nbPieces = 1;
    dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, premier);
    const auto un = docs.Editer(QString::fromLatin1(kCollege), [](const EditionBordereau&) { return true; });
    ASSERT_TRUE(un);
    // Without this validation the second Editer would be refused with 430 and there would be no
    // carried amount to check.
    ASSERT_EQ(docs.ValiderBordereau(un->bordereauId), 1);
    for (int i = 0; i < 25; ++i) dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(10, "M. CLIENT"));
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/bordereau.pdf");
    // The slip is read and rendered inside the callback, before the print is confirmed, as a
    // preview does. If it cannot be read the callback returns false, `deux` stays empty and the
    // test stops at the ASSERT below.
    const auto deux = docs.Editer(QString::fromLatin1(kCollege), [&](const EditionBordereau& b) {
        const auto donnees = docs.LireBordereau(b.bordereauId);
        if (!donnees) return false;
        EXPECT_EQ(donnees->lignes.size(), 25u);
        const auto rendu = CreerBordereauRecouvrement(*donnees)->render();
        // Compared as text and not just tested for emptiness, so that a failure shows which titles
        // were cut.
        EXPECT_EQ(rendu->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
        qor::report::writePdf(*rendu, pdf);
        return true;
    });
    ASSERT_TRUE(deux);
    EXPECT_EQ(deux->numeroBordereau, 2);
    QProcess p;
    // The test needs the pdftotext program on the path; the final "-" sends the text to standard
    // output, where it is read back.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so splitting leaves an empty piece after the last
    // one; skipping empty parts keeps the count equal to the pages with text.
    const QStringList pages = texte.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2) << texte.toStdString();
    // The -layout option pads columns with runs of blanks; simplified() reduces them to one, so a
    // label and its amount can be searched as one phrase.
    const auto dans = [](const QString& page, const char* attendu) { return page.simplified().contains(QString::fromUtf8(attendu)); };
    EXPECT_TRUE(dans(pages[0], "BORDEREAU DES ORDRES DE RECOUVREMENT")) << pages[0].toStdString();
    EXPECT_EQ(pages[0].count(QStringLiteral("M. CLIENT")), 20);
    // Twenty lines of 10.00 make 200.00, plus 5.00 from the earlier slip: 205.00. The second page
    // must open with the same figure.
    EXPECT_TRUE(dans(pages[0], "A REPORTER 205.00")) << pages[0].toStdString();
    // The first page opens with no carried amount even though an earlier slip exists; its 5.00
    // enters only through the closing line.
    EXPECT_FALSE(dans(pages[0], "REPORT 5.00"));
    EXPECT_TRUE(dans(pages[1], "REPORT 205.00")) << pages[1].toStdString();
    EXPECT_EQ(pages[1].count(QStringLiteral("M. CLIENT")), 5);
    // Line A is 25 orders of 10.00 with 2 documents each, so 250.00 and 50; B is the first slip,
    // 5.00 and 1; C adds them, 255.00 and 51.
    for (const char* attendu : {"A TOTAL DU PRESENT BORDEREAU 250.00 50", "B TOTAL DES BORDEREAUX ANTERIEURS 5.00 1",
                                "C TOTAL GENERAL DES EMISSIONS 255.00 51",
                                "ARRETE LE PRESENT BORDEREAU A LA SOMME FIGURANT LIGNE A"})
        EXPECT_TRUE(dans(pages.back(), attendu)) << attendu << "\n" << pages.back().toStdString();
    EXPECT_FALSE(dans(pages.back(), "A REPORTER"));

    // The order forms: one page per order, with its number and amount.
    const auto donnees = docs.LireBordereau(deux->bordereauId);
    ASSERT_TRUE(donnees);
    const QString formes = dossier.path() + QStringLiteral("/ordres.pdf");
    const auto rendu = CreerOrdresRecouvrement(*donnees)->render();
    EXPECT_EQ(rendu->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    qor::report::writePdf(*rendu, formes);
    QProcess f;
    f.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), formes, QStringLiteral("-")});
    ASSERT_TRUE(f.waitForFinished(30000));
    const QStringList ordres = QString::fromUtf8(f.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(ordres.size(), 25);
    for (const char* attendu : {"ORDRE DE RECOUVREMENT", "NOM ET ADRESSE DU DEBITEUR", "M. CLIENT", "1 RUE HAUTE",
                                "75005 PARIS", "LOYER 2016", "ARRETE LE PRESENT ETAT A LA SOMME FIGURANT COLONNE 9",
                                "Par virement sur le compte"})
        EXPECT_TRUE(dans(ordres[0], attendu)) << attendu << "\n" << ordres[0].toStdString();
    EXPECT_TRUE(ordres[0].simplified().contains(QStringLiteral(" 2 ")));  // order number 2 after the earlier slip's 1
}

// The treasury account line: BIC and IBAN in groups of four under SEPA, else the RIB in groups.
TEST(LigneTresor, SepaOrRib) {
    EXPECT_EQ(LigneTresor(QStringLiteral("DDFIP PARIS"), QStringLiteral("10071 75000 00001000011 22"),
                          QStringLiteral("FR7610071750000000100001122"), QStringLiteral("TRPUFRP1"), true),
              QStringLiteral("DDFIP PARIS  -  BIC   TRPUFRP1      IBAN   ") +
                  qor::FormaterIBAN(QStringLiteral("FR7610071750000000100001122")));
    // The expected line above is itself built with FormaterIBAN, so the grouping in fours is fixed
    // here against a literal.
    EXPECT_TRUE(qor::FormaterIBAN(QStringLiteral("FR7610071750000000100001122")).startsWith(QStringLiteral("FR76 1007 1750")));
    // The RIB as stored (without blanks) or as once typed: printed in its display form.
    for (const char* rib : {"10071750000000100001122", "10071 75000 00001000011 22"})
        EXPECT_EQ(LigneTresor(QStringLiteral("DDFIP PARIS"), QString::fromLatin1(rib),
                              QStringLiteral("FR7610071750000000100001122"), QStringLiteral("TRPUFRP1"), false),
                  QStringLiteral("DDFIP PARIS - 10071 75000 00001000011 22"))
            << rib;
}

// The entry list's print: the whole entry date, the totals per account and establishment when sorted
// by account, only the general total in entry order.
TEST_F(Recouvrement, ListPrintShowsTheWholeDateAndItsTotals) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_recovery_orders";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    auto dm = saisie();
    dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(100));
    dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(90, "M. PETIT"));
    EnteteListe e{QStringLiteral("Paris"), QStringLiteral("0750002B COLLEGE VOLTAIRE PARIS"), 2018, QDate(2018, 6, 15)};
    QTemporaryDir dossier;
    // One flag chooses both the sort of the rows and the layout of the print, so that totals per
    // account are asked for only over rows sorted by account.
    const auto lire = [&](bool parCompte) {
        const QString pdf = dossier.path() + (parCompte ? QStringLiteral("/compte.pdf") : QStringLiteral("/date.pdf"));
        const auto rendu = CreerListeOrdres(dm.RemplitGrilleVisu(0, QString(), parCompte ? 1 : 0), true, parCompte, e)->render();
        EXPECT_EQ(rendu->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
        qor::report::writePdf(*rendu, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    };
    // 100 and 90 sit on one account of one establishment, so the three levels of total show the
    // same 190.00.
    const QString parCompte = lire(true);
    for (const char* attendu : {"ORDRES DE RECOUVREMENTS", "15/06/2018", "TOTAL COMPTE 41198 190.00",
                                "TOTAL ETABLISSEMENT0750002B 190.00", "TOTAL GENERAL 190.00", "M. PETIT", "Non"})
        EXPECT_TRUE(parCompte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << parCompte.toStdString();
    const QString parDate = lire(false);
    EXPECT_TRUE(parDate.contains(QStringLiteral("TOTAL GENERAL 190.00"))) << parDate.toStdString();
    EXPECT_FALSE(parDate.contains(QStringLiteral("TOTAL COMPTE")));
}

// Two users validate one slip at once: one validates its orders, the other waits for it and finds
// nothing left (236); no receivable is made twice.
TEST_F(Recouvrement, TwoValidationsOfOneSlipMakeEachReceivableOnce) {
    auto dm = saisie();
    for (int i = 1; i <= 3; ++i) dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(10 * i));
    auto docs = documents(poste);
    const auto b = docs.Editer(QString::fromLatin1(kCollege), [](const EditionBordereau&) { return true; });
    ASSERT_TRUE(b);
    Poste autre;
    auto docsAutre = documents(autre);
    int premier = -1, second = -1;
    // The second validation has its own workstation, and `second` is read only after join(), so
    // the two threads share no variable while both run.
    std::thread t([&] { second = docsAutre.ValiderBordereau(b->bordereauId); });
    premier = docs.ValiderBordereau(b->bordereauId);
    t.join();
    // Either side may come first, so the test accepts 3 and 0 or 0 and 3 but not a split such as 2
    // and 1: a slip is validated as a whole by one of them.
    EXPECT_EQ(premier + second, 3);
    EXPECT_TRUE(premier == 0 || second == 0) << premier << ' ' << second;
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE ORDRE_RECOUVREMENT_ID IS NOT NULL")), 3);
    // Counting distinct entry numbers catches what the row count would miss: two receivables given
    // the same number.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(DISTINCT NUMERO_SAISIE) FROM CREANCES WHERE ORDRE_RECOUVREMENT_ID IS NOT NULL")), 3);
}

// Another user's lock held past the wait is told in the documents' words and logged: an order's
// creation waiting on its establishment, a validation's first version waiting on its link account.
// Nothing is written.
TEST_F(Recouvrement, LocksHeldByAnotherUserAreToldInTheirWords) {
    auto dm = saisie();
    const auto id = dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(100));
    auto docs = documents(poste);
    const auto b = docs.Editer(QString::fromLatin1(kCollege), [](const EditionBordereau&) { return true; });
    ASSERT_TRUE(b);
    // InnoDB waits 50 seconds by default before giving up; one second keeps the test short. The
    // setting concerns only the session of `poste`, the side that waits.
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    // Each case pairs the row the other user locks with the write that needs it, then the words
    // told to the user and the start of the line expected in the log.
    const struct {
        const char* quoi;
        const char* verrou;
        std::function<void()> ecrire;
        const char* texte;
        const char* journal;
    } cas[] = {
        {"creation", "SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B' FOR UPDATE",
         [&] { dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(7)); },
         "Ordre de recouvrement modifié par un tiers !", "LEDRIN : Impossible d'insérer un nel ordre de recouvrement ! : "},
        {"validation", "SELECT 1 FROM COMPTES_CG WHERE COMPTE_CG_ID = 990007 FOR UPDATE",
         [&] { docs.ValiderBordereau(b->bordereauId); }, "Version de créance modifiée par un tiers",
         "LEDRIN : Impossible d'insérer une nouvelle version créance ! : "},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        Poste autre;
        // The explicit transaction keeps the lock: under autocommit, SELECT ... FOR UPDATE would
        // release it as soon as the statement ended.
        autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
        autre.dm->MyConnection().Execute(QString::fromLatin1(c.verrou));
        QString dit;
        try {
            // The lock is released only after this call, on the same thread, so the write cannot
            // succeed by waiting.
            c.ecrire();
        } catch (const qor::EDBMAJDeadLock& e) {
            dit = e.Message();
        }
        autre.dm->MyConnection().Execute(QStringLiteral("ROLLBACK"));
        // Had the write gone through, `dit` would still be empty and this comparison would fail.
        EXPECT_EQ(dit, QString::fromUtf8(c.texte));
        EXPECT_TRUE(poste.Journal(QString::fromUtf8(c.journal)));
        EXPECT_FALSE(poste.dm->InTransaction());
    }
    // Only the order created at the start remains; the refused one of 7 left no row.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT")), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE ORDRE_RECOUVREMENT_ID = %1").arg(id)), 0);
    // The validation failed while writing a version, after work on the order had begun; the order
    // must remain unvalidated so that the slip can be validated again.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT WHERE DATE_VALIDATION IS NOT NULL")), 0);
}

// A budget annex is named on the order form and the slip under its main establishment: "<main's
// name>, pour l'établissement: <own name>", the slip's id likewise; any other establishment by its
// own name.
TEST_F(Recouvrement, BudgetAnnexIsNamedUnderItsMainEstablishment) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_recovery_orders";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    auto dm = saisie();
    dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, Ordre(100));
    auto docs = documents(poste);
    const QString college = Texte(QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"));
    const QString agence = Texte(QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"));
    // An empty name would make the comparisons below pass or fail without meaning.
    ASSERT_FALSE(college.isEmpty());
    std::optional<DonneesBordereau> seul, annexe;
    // The row makes 0750002B the annex and 0750001A its main establishment. It must be in place
    // before the slip is read in the callback.
    Sql(QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0750002B', '0750001A')"));
    const auto b = docs.Editer(QString::fromLatin1(kCollege), [&](const EditionBordereau& e) {
        annexe = docs.LireBordereau(e.bordereauId);
        return true;
    });
    // Removed before any ASSERT can end the test, because TearDown does not clear this table.
    Sql(QStringLiteral("DELETE FROM SACD_SANS_PJ WHERE SACD_ID = '0750002B'"));
    ASSERT_TRUE(b);
    // The same slip, read again without the link, goes back to its own name: the printed name is
    // worked out at each reading and not kept with the slip.
    seul = docs.LireBordereau(b->bordereauId);
    ASSERT_TRUE(seul && annexe);
    EXPECT_EQ(seul->NomImprime(), college);
    EXPECT_EQ(seul->IdImprime(), "0750002B");
    const QString nom = agence + QString::fromUtf8(", pour l'établissement: ") + college;
    EXPECT_EQ(annexe->NomImprime(), nom);
    EXPECT_EQ(annexe->IdImprime(), QString::fromUtf8("0750001A, pour l'établissement: 0750002B ") + college);

    QTemporaryDir dossier;
    // Each call overwrites the same doc.pdf, which is fine as the text is read before returning.
    // simplified() turns line breaks into blanks, so a long name running over two lines still
    // matches.
    const auto texte = [&](std::unique_ptr<qor::report::Report> r) {
        const QString pdf = dossier.path() + QStringLiteral("/doc.pdf");
        qor::report::writePdf(*r->render(), pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    };
    EXPECT_TRUE(texte(CreerOrdresRecouvrement(*annexe)).contains(QStringLiteral("SERVICE : ") + nom));
    const QString bordereau = texte(CreerBordereauRecouvrement(*annexe));
    EXPECT_TRUE(bordereau.contains(nom)) << bordereau.toStdString();
    EXPECT_TRUE(bordereau.contains(QString::fromUtf8("0750001A, pour l'établissement: 0750002B"))) << bordereau.toStdString();
}
