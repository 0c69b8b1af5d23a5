// The accountant's decisions on waiting entries received from a set: service movements per
// transition, the rejection and link-account cascades down a chain three deep, and the pieces of the
// reference.
#include <gtest/gtest.h>

#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "framework/transaction_guard.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmVisuEcritureAttente;

namespace {

// The tests name entries by reference and look the id up here, so each reference must be used
// once.
long long id(const QString& ref) {
    return Entier(QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%1'")
                      .arg(ref));
}
// State and rejection mark joined by a slash: an undecided entry reads "/", one rejected by a
// cascade "RA/R".
QString etat(const QString& ref) {
    return Texte(QStringLiteral("SELECT CONCAT(ETAT_ECRITURE, '/', REJET) FROM OPERATIONS_BUDGETAIRES "
                                "WHERE REFECRIT = '%1'")
                     .arg(ref));
}
// Totals the movements of service A1 for one use, D unless told otherwise. COALESCE turns the
// absence of rows into 0, and the cast fixes two decimals so that results compare as text, such as
// "100.00".
QString mouvements(const char* usage = "D") {
    return Texte(QStringLiteral("SELECT CAST(COALESCE(SUM(s.MOUVEMENTS_COMPTABLE), 0) AS DECIMAL(20,2)) FROM SERVICES s "
                                "JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID "
                                "WHERE r.CODE = 'A1' AND s.UTILISATION = '%1'")
                     .arg(QString::fromLatin1(usage)));
}

// Entries are linked by number: FANTNUM names the FANUM of the entry it derives from. RV1 and MR2
// hang from MD1 (1), MR3 from MR2 (2), MR4 from MR3 (3), while MX1 stands apart. The cascade tests
// rely on these numbers.
class Attente : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        CreerCompte(QStringLiteral("60611"));
        CreerCompte(QStringLiteral("4011"));
        CreerCompte(QStringLiteral("4012"));
        Jeu jeu;
        // A mandate, its reversal, its re-imputation re-imputed twice, and a reversal mandate.
        jeu.trecri = {Ecriture("MD", "60611", {{"refecrit", "MD1"}, {"fanum", 1}}),
                      Ecriture("RV", "60611", {{"refecrit", "RV1"}, {"fantnum", 1}, {"fanum", 5}}),
                      Ecriture("MR", "60611", {{"refecrit", "MR2"}, {"fanum", 2}, {"fantnum", 1}}),
                      Ecriture("MR", "60611", {{"refecrit", "MR3"}, {"fanum", 3}, {"fantnum", 2}}),
                      Ecriture("MR", "60611", {{"refecrit", "MR4"}, {"fanum", 4}, {"fantnum", 3}}),
                      Ecriture("MX", "60611", {{"refecrit", "MX1"}, {"fanum", 6}})};
        Recevoir(poste, College(), jeu);
        // Every test counts on starting from undecided entries, so a reception that left another
        // state stops the setup here.
        for (const char* r : {"MD1", "RV1", "MR2", "MR3", "MR4", "MX1"}) ASSERT_EQ(etat(QString::fromLatin1(r)), "/") << r;
    }
    // Built with the fixture object, hence before SetUp runs, and anew for each test.
    Poste poste;
};

}  // namespace

TEST(AttentePieces, ReferencePiecesAtFixedPositions) {
    // Counting from 1, the digits 1234567890 fill positions 11 to 20, AB 21 and 22, and 9876543
    // the rest. Each expected piece can be read off from there.
    const QString ref = QStringLiteral("ABCDEFGHIJ1234567890AB9876543");
    struct Cas {
        const char* code;
        QString ref, bordereau;
    };
    // The slip number starts at position 11 and its length depends on the code: four characters
    // for MD, three for RC, none for MR. Trailing blanks are dropped, and a reference too short to
    // reach position 11 gives an empty text.
    for (const Cas& c : {Cas{"MD", ref, "1234"}, Cas{"RC", ref, "123"}, Cas{"MR", ref, ""},
                         Cas{"MD", QStringLiteral("ABCDEFGHIJ1 "), "1"}, Cas{"AO", QStringLiteral("short"), ""}})
        EXPECT_EQ(TdmVisuEcritureAttente::ExtraireBordereau(QString::fromLatin1(c.code), c.ref), c.bordereau) << c.code;
    // The mandate number takes five characters from position 23, the order number four from
    // position 21, so the two overlap.
    EXPECT_EQ(TdmVisuEcritureAttente::ExtraireMandat(ref), "98765");
    EXPECT_EQ(TdmVisuEcritureAttente::ExtraireOrdre(ref), "AB98");
    // A reference that ends inside the piece yields what is there, here the two characters 98.
    EXPECT_EQ(TdmVisuEcritureAttente::ExtraireMandat(QStringLiteral("ABCDEFGHIJ1234567890AB98")), "98");
    // The first amount is the part on reversal, the second the whole: 100 - 30 leaves 70, and a
    // fully reversed amount leaves zero.
    EXPECT_EQ(TdmVisuEcritureAttente::MontantHorsExtourne(qor::Currency::fromUnits(30), qor::Currency::fromUnits(100)),
              qor::Currency::fromUnits(70));
    EXPECT_EQ(TdmVisuEcritureAttente::MontantHorsExtourne(qor::Currency::fromUnits(100), qor::Currency::fromUnits(100)),
              qor::Currency());
}

// Each transition of a mandate moves its service as the table says; a reversal mandate never does.
TEST_F(Attente, ServiceMovementsFollowTheTransitions) {
    TdmVisuEcritureAttente dm(*poste.dm, College());
    struct Cas {
        const char* ref;
        const char* etat;
        const char* mouvements;
    };
    // The cases run in sequence on the same rows, each starting from the state the last one left.
    // Confirming MD1 twice must count its 100 once, and both rejecting and clearing it give the
    // amount back. MD1 ends at 0.00, so any movement made by MX1 would show.
    for (const Cas& c : {Cas{"MD1", "OK", "100.00"}, Cas{"MD1", "OK", "100.00"}, Cas{"MD1", "RC", "0.00"},
                         Cas{"MD1", "OK", "100.00"}, Cas{"MD1", "", "0.00"}, Cas{"MX1", "OK", "0.00"},
                         Cas{"MX1", "RC", "0.00"}}) {
        ASSERT_TRUE(dm.ChargerOperation(id(QString::fromLatin1(c.ref))));
        // The mandate and DAO changes are made inside a transaction held by the caller, and the
        // total is read only after the commit.
        qor::TransactionGuard t(*poste.dm);
        if (QString::fromLatin1(c.ref) == QLatin1String("MD1"))
            dm.modifEcritureMandat(-1, -1, false, false, false, {}, QString::fromLatin1(c.etat), {}, -1);
        else
            dm.modifEcritureDAO(-1, -1, {}, QString::fromLatin1(c.etat), {});
        t.Commit();
        EXPECT_EQ(mouvements(), QString::fromLatin1(c.mouvements)) << c.ref << " " << c.etat;
    }
}

// Rejecting the mandate pushes "RA"/"R" three re-imputations deep and to its reversal; lifting it
// restores exactly those, leaving an entry rejected for another reason alone.
TEST_F(Attente, RejectionCascadesThreeDeepAndLiftsBack) {
    // MR3 is confirmed beforehand to show that the cascade overrides a decision already taken.
    // Lifting the rejection later leaves it undecided, not confirmed again.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'OK' WHERE REFECRIT = 'MR3'");
    TdmVisuEcritureAttente dm(*poste.dm, College());
    ASSERT_TRUE(dm.ChargerOperation(id("MD1")));
    {
        qor::TransactionGuard t(*poste.dm);
        dm.modifEcritureMandat(-1, -1, false, false, false, QStringLiteral("x"), QStringLiteral("RC"),
                               QStringLiteral("A"), -1);
        t.Commit();
    }
    for (const char* r : {"RV1", "MR2", "MR3", "MR4"}) EXPECT_EQ(etat(QString::fromLatin1(r)), "RA/R") << r;
    // Keeps the state RA but changes the mark from R to I, so MR4 no longer looks rejected by the
    // cascade. The lift must therefore go by the mark and not by the state alone.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET REJET = 'I' WHERE REFECRIT = 'MR4'");
    {
        qor::TransactionGuard t(*poste.dm);
        // The operation is not loaded again: the same module instance goes from rejecting the
        // mandate to confirming it.
        dm.modifEcritureMandat(-1, -1, false, false, false, {}, QStringLiteral("OK"), {}, -1);
        t.Commit();
    }
    for (const char* r : {"RV1", "MR2", "MR3"}) EXPECT_EQ(etat(QString::fromLatin1(r)), "/") << r;
    EXPECT_EQ(etat("MR4"), "RA/I");
}

// A new link account reaches every re-imputation of the chain, rejected with the mandate; a loop of
// FANTNUM ends.
TEST_F(Attente, LinkAccountCascadesAndLoopsEnd) {
    // MR4 now derives from MR3 and carries MR2's number: 2 -> 3 -> 2 -> ...
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET FANUM = 2 WHERE REFECRIT = 'MR4'");
    const long long liaison = Compte(QStringLiteral("4012"));
    TdmVisuEcritureAttente dm(*poste.dm, College());
    ASSERT_TRUE(dm.ChargerOperation(id("MD1")));
    qor::TransactionGuard t(*poste.dm);
    // One call carries both the new link account, as second argument, and the rejection, so both
    // cascades have to walk the looping chain.
    dm.modifEcritureMandat(-1, liaison, false, false, false, {}, QStringLiteral("RC"), QStringLiteral("A"), -1);
    t.Commit();
    // Reaching this point already shows that the walk ended; an endless one would hang the test
    // instead of failing a check. The loop must still not cut the chain short before MR4.
    for (const char* r : {"MR2", "MR3", "MR4"}) {
        EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_LIAISON_ID FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%1'")
                             .arg(QString::fromLatin1(r))),
                  liaison)
            << r;
        EXPECT_EQ(etat(QString::fromLatin1(r)), "RA/R") << r;
    }
}

// Single operations confirmed in their own transaction: revenues raise their revenue service,
// reversements and cancellations lower theirs, reversal revenues move nothing, an amount on reversal
// is deducted; a failed save stores nothing, logs and warns.
TEST_F(Attente, AutomaticEntriesMoveTheirServiceAndAFailedSaveStoresNothing) {
    CreerCompte(QStringLiteral("7061"));
    Jeu jeu;
    // The fixture has already received a set, so this one is given its own number.
    jeu.numero = 2;
    jeu.trecri = {Ecriture("RC", "7061", {{"refecrit", "RC1"}, {"fanum", 20}}),
                  Ecriture("RC", "7061", {{"refecrit", "RC2"}, {"fanum", 21}}),
                  Ecriture("AR", "7061", {{"refecrit", "AR1"}, {"fantnum", 20}}),
                  Ecriture("RX", "7061", {{"refecrit", "RX1"}, {"fanum", 22}})};
    Recevoir(poste, College(), jeu);
    // Has no WHERE, so the fixture's entries are reset along with the new ones and RV1 can be used
    // below.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = ''");
    // Of the 100 of RC2, 30 are on reversal, so confirming it should move only 70.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET MONTANT_SUR_EXTOURNE = 30 WHERE REFECRIT = 'RC2'");
    std::vector<QString> avertissements;
    TdmVisuEcritureAttente dm(*poste.dm, College());
    // Collects the warnings in a list, so the test can check both their text and their number.
    dm.SetAvertissement([&](const QString& t) { avertissements.push_back(t); });
    struct Cas {
        const char* ref;
        const char* etat;
        const char* usage;
        const char* mouvements;
    };
    // The revenue total carries over from case to case: 100 for RC1, plus 70 for RC2, minus 100
    // for AR1 gives 70, and RX1 adds nothing. RV1 acts on the expense use, down 100 and back to 0.
    // Clearing RC1 at the end takes its 100 off 70, hence -30.
    for (const Cas& c : {Cas{"RC1", "OK", "R", "100.00"}, Cas{"RC2", "OK", "R", "170.00"}, Cas{"AR1", "OK", "R", "70.00"},
                         Cas{"RX1", "OK", "R", "70.00"}, Cas{"RV1", "OK", "D", "-100.00"}, Cas{"RV1", "RC", "D", "0.00"},
                         Cas{"RC1", "", "R", "-30.00"}}) {
        ASSERT_TRUE(dm.ChargerOperation(id(QString::fromLatin1(c.ref))));
        // No guard is opened around this call, unlike for the mandate changes; its result tells
        // whether the save went through.
        ASSERT_TRUE(dm.modifEcritureAuto(-1, -1, {}, QString::fromLatin1(c.etat), {}));
        EXPECT_EQ(mouvements(c.usage).toStdString(), c.mouvements) << c.ref << " " << c.etat;
    }
    ASSERT_TRUE(dm.ChargerOperation(id("RC1")));
    // The overlong state is meant to make the save fail. The total must stay at -30.00 and RC1
    // undecided, which shows that neither the movement nor the entry was kept.
    EXPECT_FALSE(dm.modifEcritureAuto(-1, -1, {}, QStringLiteral("OK-TOO-LONG-STATE"), {}));
    EXPECT_EQ(mouvements("R").toStdString(), "-30.00");
    EXPECT_EQ(etat("RC1"), "/");
    ASSERT_EQ(avertissements.size(), 1u);
    EXPECT_EQ(avertissements[0], TdmVisuEcritureAttente::kImpossibleValider);
    // The user's warning is a fixed text, while the log line has a prefix followed by further
    // detail, so only its start is compared.
    ASSERT_FALSE(poste.log.empty());
    EXPECT_TRUE(poste.log.back().texte.startsWith(QStringLiteral("LEDR : Impossible de valider la saisie  -> ")));
}

// A re-imputation certificate confirmed moves its new service up and the origin's down, rejected
// gives both back and rejects what derives from its lines; once validated elsewhere it is refused.
TEST_F(Attente, ReimputationMovesBothServicesAndCascades) {
    Jeu jeu;
    jeu.numero = 2;
    // MR9 derives from mandate 1 under certificate C9 and charges service B2 instead of A1. RV9
    // derives from MR9 through number 9 and serves to observe the cascade.
    jeu.trecri = {Ecriture("MR", "60611", {{"refecrit", "MR9"}, {"fanum", 9}, {"fantnum", 1}, {"frncert", "C9"},
                                           {"servcode", "B2"}}),
                  Ecriture("RV", "60611", {{"refecrit", "RV9"}, {"fanum", 19}, {"fantnum", 9}})};
    Recevoir(poste, College(), jeu);
    ASSERT_EQ(etat("MR9"), "/");
    // Same sum as mouvements but for a chosen service and always for use D. There is no COALESCE,
    // so a service without rows would not read as 0.00.
    const auto service = [](const char* code) {
        return Texte(QStringLiteral("SELECT CAST(SUM(s.MOUVEMENTS_COMPTABLE) AS DECIMAL(20,2)) FROM SERVICES s JOIN "
                                    "SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID WHERE "
                                    "r.CODE = '%1' AND s.UTILISATION = 'D'")
                         .arg(QString::fromLatin1(code)))
            .toStdString();
    };
    std::vector<QString> avertissements;
    TdmVisuEcritureAttente dm(*poste.dm, College());
    dm.SetAvertissement([&](const QString& t) { avertissements.push_back(t); });
    struct Cas {
        const char* etat;
        const char* nouveau;
        const char* origine;
        const char* derive;
    };
    // Confirming adds 100 to B2 and takes 100 from A1, which goes to -100 because MD1 itself was
    // never confirmed. Rejecting brings both back to 0 and marks RV9 RA/R; clearing the decision
    // moves nothing more and frees RV9.
    for (const Cas& c : {Cas{"OK", "100.00", "-100.00", "/"}, Cas{"RC", "0.00", "0.00", "RA/R"},
                         Cas{"", "0.00", "0.00", "/"}}) {
        qor::TransactionGuard t(*poste.dm);
        // The certificate is loaded again for each decision, and A1 is passed as the service of
        // origin.
        ASSERT_TRUE(dm.modifEcritureReimputation(dm.ChargerReimputation("MR", "1", "C9"), "A1", {},
                                                 QString::fromLatin1(c.etat), {}));
        t.Commit();
        EXPECT_EQ(service("B2"), c.nouveau) << c.etat;
        EXPECT_EQ(service("A1"), c.origine) << c.etat;
        // The entry decided on directly takes the state alone, with an empty mark; the R mark
        // appears only on what derives from it.
        EXPECT_EQ(etat("MR9").toStdString(), std::string(c.etat) + "/") << c.etat;
        EXPECT_EQ(etat("RV9").toStdString(), c.derive) << c.etat;
    }
    // The validation date is set by SQL, behind the module's back, as if another user had
    // validated the entry in the meantime. The OK that follows must return false, warn once and
    // leave MR9 undecided.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = '2018-06-15' WHERE REFECRIT = 'MR9'");
    EXPECT_FALSE(dm.modifEcritureReimputation(dm.ChargerReimputation("MR", "1", "C9"), "A1", {}, "OK", {}));
    ASSERT_EQ(avertissements.size(), 1u);
    EXPECT_EQ(avertissements[0], TdmVisuEcritureAttente::kValideeAilleurs);
    EXPECT_EQ(etat("MR9"), "/");
}
