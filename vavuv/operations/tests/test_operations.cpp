// The other operations: every group created, modified to other columns and deleted with every
// cumulative back where it was; the postings of the groups 12 and 24 to the cent; the checks of the
// dialog; the groups offered by the means the cash office has; the lists' rows; a group validated or
// created meanwhile by another user; two workstations on one group.
#include <thread>

#include "db/books_check.h"
#include "framework/transaction_guard.h"
#include "framework/tools.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "vavuv/expenses/tests/pdf_texte.h"
#include "vavuv/operations/operations.h"
#include "vavuv/posting/tests/support_regies.h"

using namespace regies_test;
using namespace qor::vavuv::operations;
using qor::vavuv::posting::ECompteVavuv;

namespace {

// GoogleTest takes ownership of the environment and deletes it after the run, so nothing here
// frees it. The constant exists to make the registration run while globals are initialised, before
// any test starts.
const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

// The six means take consecutive ids from here in the order of kMoyens: NUMER is 993400000, CARDEP
// 993400005. The books check test finds the cash line by this first id.
constexpr long long kMoyen0 = 993400000;
// Read in parallel with kComptesMoyens: the same index gives a means and its account, NUMER with
// 531, CARDEP with 5159. An insertion in one array must be made at the same place in the other,
// and NUMER must stay first.
const char* const kMoyens[] = {"NUMER", "DEPOTT", "CBENC", "CHVAC", "CARREC", "CARDEP"};
const int kComptesMoyens[] = {531, 5151, 5112, 5113, 5115, 5159};

// The parse result is dereferenced unchecked, so the text must be a valid amount, with a point
// before its decimals as in "100.01".
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Both deletes find the cash office's rows by joining up to OPERATIONS_REGIES, so they must run
// while those operations still exist; the operations themselves are left in place.
void ViderOperations() {
    Sql(QStringLiteral("DELETE L FROM LIGNES_AUTRES_OPERATIONS L JOIN AUTRES_OPERATIONS_REGIES A ON A.AUTRE_OPERATION_VAVUV_ID "
                       "= L.AUTRE_OPERATION_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID "
                       "WHERE O.VAVUV_ID = %1").arg(kRegie));
    // The parent rows go second: the lines reach their cash office only through this table and
    // could no longer be found once it is emptied.
    Sql(QStringLiteral("DELETE A FROM AUTRES_OPERATIONS_REGIES A JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                       "A.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1").arg(kRegie));
}

// Each test starts from the same cash office: six active means, a maximum float of 100, an advance
// of 1000 and opening cumulatives of 1000. The amounts expected in the tests include these
// figures, so changing one here shifts many of them.
class Operations : public RegiesBase {
  protected:
    // Declared before dm, which is built over this workstation's module: members are destroyed in
    // reverse order, so the workstation outlives it.
    Poste poste;
    std::unique_ptr<TdmOperationsRegies> dm;
    void SetUp() override {
        // Runs before the base's set-up as well as at the end, so that rows left by an interrupted
        // run do not count in this one.
        ViderOperations();
        RegiesBase::SetUp();
        // The maximum float is the bound of group 11's cases: 100 passes, 100.01 gets 619.
        Sql(QStringLiteral("INSERT INTO REGIES_RECETTES (VAVUV_ID, FONDS_CAISSE_MAX) VALUES (%1, 100)").arg(kRegie));
        // 543 is credited with 1000 below, as much as this advance, which is why a further 1 in
        // group 12 already raises question 599.
        Sql(QStringLiteral("INSERT INTO REGIES_AVANCES (VAVUV_ID, AVANCE) VALUES (%1, 1000)").arg(kRegie));
        for (int i = 0; i < 6; ++i) ajouterMoyen(i);
        dm = std::make_unique<TdmOperationsRegies>(*poste.dm, Contexte(), Regie());
        // What the cash office holds before: receipts in each means, an advance, a float, expenses.
        qor::vavuv::posting::TdmRegiesMod m(*poste.dm, Contexte(), Regie());
        TransactionGuard t(*poste.dm);
        // One operation carries all the opening postings. It belongs to group 10, which none of
        // the tests enters, so it never hides a group from the lists of those offered.
        const auto op = m.CreerOperation(10, 100, 0);
        // 545 is in neither list and starts at 0/0, so what groups 24 and its companion post there
        // can be read directly from its cumulatives.
        for (int n : {531, 5151, 5112, 5113, 5115, 470, 542, 600})
            m.MouvementerCompte(Compte(n), qor::vavuv::posting::kMoyenDebit, Currency::fromUnits(1000), op);
        // 700's credit of 1000 is the limit behind message 588. 5159 opens on the credit side,
        // unlike the accounts of the other five means.
        for (int n : {700, 471, 543, 544, 5159})
            m.MouvementerCompte(Compte(n), qor::vavuv::posting::kCompteCredit, Currency::fromUnits(1000), op);
        t.Commit();
    }
    void TearDown() override {
        // The order matters: the module goes first, then the lines and their parents while the
        // operations they join to are still there, and the base's clean-up comes last.
        dm.reset();
        ViderOperations();
        RegiesBase::TearDown();
    }
    // The cash office's id fills VAVUV_ID and both the receipts and the advances columns, so each
    // means belongs to both sides. ACTIF is not given and takes the column's default; the tests
    // that need an inactive means update it themselves.
    void ajouterMoyen(int i) {
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, "
                           "VAVUV_AVANCE_ID, VAVUV_COMPTE_ID, MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES "
                           "(%1, %2, %2, %2, %3, '%4', 'M%5', 'Moyen')")
                .arg(kMoyen0 + i)
                .arg(kRegie)
                .arg(Compte(kComptesMoyens[i]))
                .arg(QLatin1String(kMoyens[i]))
                .arg(i));
    }
    // The fixed order by account number makes two snapshots comparable as plain text: a drift on
    // one account, on either side, makes them differ.
    QString cumuls() {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', DEBIT, '/', CREDIT) ORDER BY NUMERO) FROM "
                                    "REGIES_COMPTES WHERE VAVUV_ID = %1").arg(kRegie));
    }
    // The result is compared as text, so expected values must carry four decimals, as in
    // "1100.0000/0.0000".
    QString cumuls(int numero) {
        return Texte(QStringLiteral("SELECT CONCAT(DEBIT - 0, '/', CREDIT - 0) FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = %1")
                         .arg(Compte(numero)));
    }
    // The group's lines as "reference:account or means code:debit/credit", in reference order.
    QString lignes(int groupe) {
        // A line has either a means or an account: the two LEFT JOINs keep both kinds and COALESCE
        // shows whichever is set. Group times ten brings in the companion, 240 for 24. Within a
        // reference the debit line comes first, because its credit is 0.
        return Texte(QStringLiteral(
                         "SELECT GROUP_CONCAT(CONCAT(T.OPERATION_VAVUV_REFERENCE_ID, ':', COALESCE(M.MOYEN_REGLEMENT_REFERENCE_ID, "
                         "C.NUMERO), ':', L.MONTANT_DEBIT + 0, '/', L.MONTANT_CREDIT + 0) ORDER BY T.OPERATION_VAVUV_REFERENCE_ID, "
                         "L.MONTANT_CREDIT, L.LIGNE_AUTRE_OPERATION_ID SEPARATOR ' ') FROM LIGNES_AUTRES_OPERATIONS L JOIN "
                         "AUTRES_OPERATIONS_REGIES A ON A.AUTRE_OPERATION_VAVUV_ID = L.AUTRE_OPERATION_VAVUV_ID JOIN "
                         "TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID LEFT JOIN MOYENS_REGLEMENTS_REGIES M ON "
                         "M.MOYEN_REGLEMENT_VAVUV_ID = L.MOYEN_REGLEMENT_VAVUV_ID LEFT JOIN REGIES_COMPTES C ON "
                         "C.VAVUV_COMPTE_ID = L.VAVUV_COMPTE_ID WHERE T.GROUPE_OPERATION_VAVUV_REF_ID IN (%1, %2)")
                         .arg(groupe)
                         .arg(groupe * 10));
    }
    // Counts one operation per reference, companion included: group 24 paid in cash and by cheque
    // gives 3. JOURNEE_ID is not tested, so a validated operation still counts.
    long long operationsDuGroupe(int groupe) {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM TYPE_OP_REG T JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                                     "T.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1 AND T.GROUPE_OPERATION_VAVUV_REF_ID IN (%2, %3)")
                          .arg(kRegie)
                          .arg(groupe)
                          .arg(groupe * 10));
    }
    // Turns the outcome into a number: -1 when the call was accepted, the message number of an
    // ECompteVavuv, which may be 0, and -2 for a concurrency refusal. Any other exception passes
    // through and fails the test.
    int refus(const std::function<void()>& f) {
        try {
            f();
            return -1;
        } catch (const ECompteVavuv& e) {
            texte = e.Message();
            return e.Numero();
        } catch (const qor::EConcurrence& e) {
            texte = e.Message();
            return -2;
        }
    }
    // The message of the last refusal caught by refus. It is needed to tell 240 from 618, which
    // both come back as -2; an accepted call leaves the previous text in place.
    QString texte;
};

// Columns that are not named stay at zero, so in a modification leaving one out means emptying it.
TGroupeOperation Saisie(int groupe, std::initializer_list<std::pair<Colonne, const char*>> montants) {
    TGroupeOperation o;
    o.Groupe = groupe;
    for (const auto& [c, m] : montants) o.Montant(c) = M(m);
    return o;
}

}  // namespace

TEST_F(Operations, EveryGroupIsCreatedModifiedToOtherColumnsAndDeletedWithEveryCumulativeBackWhereItWas) {
    // Taken once: since each group must end on exactly this state, the same snapshot serves for
    // the next one.
    const QString avant = cumuls();
    for (const DefinitionGroupe& g : Groupes()) {
        SCOPED_TRACE(g.groupe);
        // Every column of the group: 10, 11, 12...; then the first one emptied and the others raised.
        TGroupeOperation saisi;
        saisi.Groupe = g.groupe;
        int n = 10;
        // A different amount in each column makes an exchange of two columns visible when the
        // group is read again.
        for (const ReferenceGroupe& r : g.references) saisi.Montant(r.colonne) = Currency::fromUnits(n++);
        dm->Ajouter(saisi);
        // A companion adds a single operation however many columns are filled, since it moves only
        // their total.
        const std::size_t references = g.references.size() + (g.compagnon ? 1 : 0);
        EXPECT_EQ(operationsDuGroupe(g.groupe), static_cast<long long>(references));
        TGroupeOperation charge = dm->ChargerGroupe(g.groupe, true);  // as its dialog opens it
        EXPECT_EQ(charge.Total(), saisi.Total());
        // Each other operation's lines balance: the books check says so too.
        qor::testing::ExpectBooksBalanced(Base());

        // Starts from the loaded amounts so that only the intended columns change; charge itself
        // stays as read, because Modifier compares it with the base.
        TGroupeOperation modifie = charge;
        // With three references, 10, 11 and 12 become 0, 16 and 17: one operation disappears and
        // two are adjusted. A group with a single reference goes from 10 to 15 instead, since
        // emptying its only column would leave no amount at all.
        if (g.references.size() > 1) {
            modifie.Montant(g.references.front().colonne) = Currency();
            for (std::size_t i = 1; i < g.references.size(); ++i) modifie.Montant(g.references[i].colonne) += Currency::fromUnits(5);
        } else {
            modifie.Montant(g.references.front().colonne) += Currency::fromUnits(5);
        }
        // Both arguments have the same type, the new amounts first and the loaded ones second;
        // exchanging them would still compile.
        dm->Modifier(modifie, charge);
        // The modification changed the rows, so the fingerprint in charge is out of date and a
        // deletion based on it would be refused with 240.
        const TGroupeOperation relu = dm->ChargerGroupe(g.groupe, true);  // opened again, to delete it
        for (int c = 0; c < kNombreColonnes; ++c)
            EXPECT_EQ(relu.Montant(static_cast<Colonne>(c)), modifie.Montant(static_cast<Colonne>(c))) << c;
        // The emptied reference loses its operation, while a companion stays because the total is
        // not zero.
        if (g.references.size() > 1) {
            EXPECT_EQ(operationsDuGroupe(g.groupe), static_cast<long long>(references - 1));
        }
        qor::testing::ExpectBooksBalanced(Base());

        dm->Supprimer(relu);
        EXPECT_EQ(operationsDuGroupe(g.groupe), 0);
        EXPECT_EQ(dm->ChargerGroupe(g.groupe).Groupe, -1);
        // Comparing every account, not just those of the group, also catches a change posted to
        // the wrong one.
        EXPECT_EQ(cumuls(), avant);
    }
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Operations, Group12And24PostToTheCentAndTheCompanionFollows) {
    dm->Ajouter(Saisie(12, {{kCaisse, "100"}}));
    EXPECT_EQ(lignes(12), QStringLiteral("121:NUMER:100.0000/0.0000 121:543:0.0000/100.0000"));
    // The line names the means NUMER, but the amount lands on that means' account: 531 goes from
    // 1000 to 1100.
    EXPECT_EQ(cumuls(531), QStringLiteral("1100.0000/0.0000"));
    EXPECT_EQ(cumuls(543), QStringLiteral("0.0000/1100.0000"));

    dm->Ajouter(Saisie(24, {{kCaisse, "50"}, {kCheque, "30"}}));
    // Each reference debits 545 and credits its means; the companion 249 then debits 700 and
    // credits 545 with the total, 50 + 30 = 80. That is why 545 shows 80 on both sides and nets to
    // zero.
    EXPECT_EQ(lignes(24), QStringLiteral("241:545:50.0000/0.0000 241:NUMER:0.0000/50.0000 245:545:30.0000/0.0000 "
                                         "245:CBENC:0.0000/30.0000 249:700:80.0000/0.0000 249:545:0.0000/80.0000"));
    EXPECT_EQ(cumuls(545), QStringLiteral("80.0000/80.0000"));
    EXPECT_EQ(cumuls(700), QStringLiteral("80.0000/1000.0000"));
    // 0 in cash and 20 in holiday vouchers: reference 241 goes, 247 comes, the total falls by 30 and
    // 545 is taken back on its debit before its credit.
    const TGroupeOperation charge = dm->ChargerGroupe(24, true);  // as its dialog opens it
    dm->Modifier(Saisie(24, {{kCheque, "30"}, {kChequeVacances, "20"}}), charge);
    EXPECT_EQ(lignes(24), QStringLiteral("245:545:30.0000/0.0000 245:CBENC:0.0000/30.0000 247:545:20.0000/0.0000 "
                                         "247:CHVAC:0.0000/20.0000 249:700:50.0000/0.0000 249:545:0.0000/50.0000"));
    EXPECT_EQ(cumuls(545), QStringLiteral("50.0000/50.0000"));
    EXPECT_EQ(cumuls(700), QStringLiteral("50.0000/1000.0000"));
    // The 50 that group 24 had credited in cash is gone; the 100 still above the opening balance
    // is group 12's, which remains pending.
    EXPECT_EQ(cumuls(531), QStringLiteral("1100.0000/0.0000"));
    // The deletion takes its companion with it.
    dm->Supprimer(dm->ChargerGroupe(24, true));
    EXPECT_EQ(operationsDuGroupe(24), 0);
    EXPECT_EQ(cumuls(545), QStringLiteral("0.0000/0.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Operations, TheDialogsChecksRefuseOrAsk) {
    const TGroupeOperation rien;
    // A question with message 0 is the one about receipts, which has a text but no number; 599 is
    // a question that has one.
    struct Cas {
        const char* nom;
        TGroupeOperation saisi;
        bool confirme;
        int message;
        bool question;
    };
    // A confirmation lifts a question but not a limit: 1000.01 in group 24 first asks, then once
    // confirmed meets 588. 600 in cash and 400 by cheque total exactly 1000 and pass. A zero
    // amount is refused even after Yes, with 573, or 578 for groups 30 and 51.
    const Cas cas[] = {
        {"aucun groupe", Saisie(0, {}), false, 572, false},
        {"fonds de caisse au maximum", Saisie(11, {{kCaisse, "100"}}), false, 0, false},
        {"fonds de caisse au-delà", Saisie(11, {{kCaisse, "100.01"}}), false, 619, false},
        {"fonds de caisse nul", Saisie(11, {}), false, 573, false},
        {"avance dépassée", Saisie(12, {{kCaisse, "1"}}), false, 599, true},
        {"avance dépassée, Oui", Saisie(12, {{kCaisse, "1"}}), true, 0, false},
        {"avance nulle, Oui", Saisie(12, {}), true, 573, false},
        {"reversement au-delà des recettes", Saisie(24, {{kCaisse, "1000.01"}}), false, 0, true},
        {"reversement au-delà, Ignorer, limite", Saisie(24, {{kCaisse, "1000.01"}}), true, 588, false},
        {"reversement dans la limite", Saisie(24, {{kCaisse, "600"}, {kCheque, "400"}}), false, 0, false},
        {"reversement nul", Saisie(24, {}), false, 573, false},
        {"seule zone du groupe 30", Saisie(30, {}), false, 578, false},
        {"seule zone du groupe 51", Saisie(51, {}), false, 578, false},
        {"groupe 13 nul", Saisie(13, {}), false, 573, false},
        {"groupe 33 nul", Saisie(33, {}), false, 573, false},
        {"groupe 62 avec son solde", Saisie(62, {{kAutre, "1000"}}), false, 0, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Controle r = dm->Controler(c.saisi, rien, true, c.confirme);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.question, c.question);
        // The three branches cover each case once: accepted without text, the receipts question
        // with its own text, and a numbered message, 599 included, whose text comes from the
        // message list.
        if (!c.question && c.message == 0) {
            EXPECT_TRUE(r.Accepte()) << r.texte.toStdString();
        }
        if (c.question && c.message == 0) {
            EXPECT_EQ(r.texte, QStringLiteral("Des reversements sont supérieurs aux recettes à reverser, vérifier les montants."));
        }
        if (c.message > 0) {
            EXPECT_EQ(r.texte, poste.dm->GetMessageTexte(c.message));
        }
    }
    // Groups 33 and 62 show their balances: 471's credit, 600's debit.
    EXPECT_EQ(dm->GetSoldeCompte(471, 1), Currency::fromUnits(1000));
    // The second argument chooses the side: 1 gives credit less debit, 0 debit less credit, so
    // both balances come out positive.
    EXPECT_EQ(dm->GetSoldeCompte(600, 0), Currency::fromUnits(1000));
    // The limits are checked again inside the save.
    EXPECT_EQ(refus([&] { dm->Ajouter(Saisie(11, {{kCaisse, "100.01"}})); }), 619);
    // The save asks no question: the amount that first raised the receipts question in the
    // dialog's check goes straight to 588 here.
    EXPECT_EQ(refus([&] { dm->Ajouter(Saisie(24, {{kCaisse, "1000.01"}})); }), 588);
    EXPECT_EQ(operationsDuGroupe(11) + operationsDuGroupe(24), 0);
}

TEST_F(Operations, TheGroupsOfferedFollowTheMeansAndThePendingOperations) {
    // Joining the numbers checks their order as well as their presence. Directions 0, 1 and 2 are
    // payments from the accounting officer, payments to him and internal movements.
    const auto offerts = [&](int direction) {
        QStringList g;
        for (const auto& [n, libelle] : dm->GroupesOfferts(direction, false)) g << QString::number(n);
        return g.join(QLatin1Char(','));
    };
    EXPECT_EQ(offerts(0), QStringLiteral("11,12,13"));
    EXPECT_EQ(offerts(1), QStringLiteral("21,22,24"));
    EXPECT_EQ(offerts(2), QStringLiteral("30,32,33,40,41,43,51,52,53"));
    dm->Ajouter(Saisie(12, {{kCaisse, "5"}}));
    EXPECT_EQ(offerts(0), QStringLiteral("11,13"));
    struct Cas {
        const char* retire;
        const char* attendu;
    };
    // Each case removes one means from the full list. Without DEPOTT, 30 and 32 go and so do 51,
    // 52 and 53; without CARREC only 51 goes.
    const Cas cas[] = {{"NUMER", "33,40,41,43,51,52,53"},
                       {"DEPOTT", "33,40,41,43"},
                       {"CARREC", "30,32,33,40,41,43,52,53"},
                       {"CARDEP", "30,32,33,40,41,43,51,53"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.retire);
        Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET ACTIF = 'N' WHERE VAVUV_ID = %1 AND "
                           "MOYEN_REGLEMENT_REFERENCE_ID = '%2'").arg(kRegie).arg(QLatin1String(c.retire)));
        EXPECT_EQ(offerts(2), QString::fromLatin1(c.attendu));
        // Reactivates every means so that the next case lacks only its own.
        Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET ACTIF = 'O' WHERE VAVUV_ID = %1").arg(kRegie));
    }
}

TEST_F(Operations, TheListsShowEachGroupInItsColumnAndAnInactiveMeansNeverHalvesAChange) {
    // An empty list still has one row, so emptiness shows in its group 0 and not in its size.
    EXPECT_EQ(dm->RemplirGrille(2).size(), 1u);
    EXPECT_EQ(dm->RemplirGrille(2)[0].Groupe, 0);
    // Entered as 40, 30, 32 so that the group order of the list cannot come from the order of
    // creation.
    dm->Ajouter(Saisie(40, {{kAutre, "7"}}));
    dm->Ajouter(Saisie(30, {{kDepot, "25"}}));
    dm->Ajouter(Saisie(32, {{kCaisse, "15"}}));
    const auto rows = dm->RemplirGrille(2);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Groupe, 30);
    EXPECT_EQ(rows[0].MontantDepot, M("25"));
    EXPECT_EQ(rows[0].MontantCaisse, Currency());
    EXPECT_EQ(rows[1].Groupe, 32);
    EXPECT_EQ(rows[1].MontantCaisse, M("15"));
    EXPECT_EQ(rows[2].MontantAutre, M("7"));
    EXPECT_EQ(LigneDuGroupe(rows, 32), 1);
    // Deleting 32 of 30, 32, 40 selects 30; deleting the last group, the new last row.
    auto sans32 = rows;
    // LigneApresSuppression expects the list already without the deleted group. Here 30 and 40
    // remain: the first greater than 32 is row 1, so row 0 is selected.
    sans32.erase(sans32.begin() + 1);
    EXPECT_EQ(LigneApresSuppression(sans32, 32), 0);
    auto sans40 = rows;
    sans40.pop_back();
    // No remaining group is greater than 40, so the last row is taken, which is row 1 of 30 and
    // 32.
    EXPECT_EQ(LigneApresSuppression(sans40, 40), 1);
    EXPECT_EQ(LigneApresSuppression({TGroupeOperation{}}, 40), 0);
    // DEPOTT made inactive: the stored group 30 still changes on both sides, and is deleted whole.
    Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET ACTIF = 'N' WHERE MOYEN_REGLEMENT_REFERENCE_ID = 'DEPOTT' "
                       "AND VAVUV_ID = %1").arg(kRegie));
    // Going from 25 to 20 takes 5 off both lines. Had the inactive means been skipped, only the
    // cash side would have moved and the operation would no longer balance.
    dm->Modifier(Saisie(30, {{kDepot, "20"}}), dm->ChargerGroupe(30, true));
    EXPECT_EQ(lignes(30), QStringLiteral("302:NUMER:20.0000/0.0000 302:DEPOTT:0.0000/20.0000"));
    // 5151 also holds group 32's 15.
    EXPECT_EQ(cumuls(5151), QStringLiteral("1015.0000/20.0000"));
    dm->Supprimer(dm->ChargerGroupe(30, true));
    EXPECT_EQ(cumuls(5151), QStringLiteral("1015.0000/0.0000"));
    // A new line on the inactive means is refused whole.
    EXPECT_EQ(refus([&] { dm->Ajouter(Saisie(30, {{kDepot, "5"}})); }), 0);
    // The refusal came as an ECompteVavuv numbered 0, and the transaction left no operation
    // behind, not even the cash side.
    EXPECT_EQ(operationsDuGroupe(30), 0);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Operations, AGroupValidatedOrCreatedMeanwhileIsRefused) {
    dm->Ajouter(Saisie(40, {{kAutre, "7"}}));
    const TGroupeOperation charge = dm->ChargerGroupe(40, true);
    // Created meanwhile on another workstation: the second creation is told.
    EXPECT_EQ(refus([&] { dm->Ajouter(Saisie(40, {{kAutre, "3"}})); }), -2);
    EXPECT_EQ(texte, poste.dm->GetMessageTexte(240));
    // Modified meanwhile: 240.
    TGroupeOperation perime = charge;
    // Claims that 6 was loaded while the base holds 7. The fingerprint copied from charge still
    // matches, so the difference in amounts is what brings the refusal.
    perime.MontantAutre = M("6");
    EXPECT_EQ(refus([&] { dm->Modifier(Saisie(40, {{kAutre, "9"}}), perime); }), -2);
    EXPECT_EQ(texte, poste.dm->GetMessageTexte(240));
    // Validated meanwhile: 618, nothing deleted.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = 1 WHERE VAVUV_ID = %1 AND OPERATION_VAVUV_ID IN "
                       "(SELECT OPERATION_VAVUV_ID FROM TYPE_OP_REG WHERE GROUPE_OPERATION_VAVUV_REF_ID = 40)").arg(kRegie));
    // An operation attached to a day is no longer pending. This too returns -2, so the text must
    // be checked to see 618 and not 240.
    EXPECT_EQ(refus([&] { dm->Supprimer(charge); }), -2);
    EXPECT_EQ(texte, poste.dm->GetMessageTexte(618));
    EXPECT_EQ(operationsDuGroupe(40), 1);
    // The group is offered again.
    bool offert = false;
    // Only a pending operation keeps its group out of the offer; the validated one does not.
    for (const auto& [n, l] : dm->GroupesOfferts(2, false)) offert = offert || n == 40;
    EXPECT_TRUE(offert);
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE VAVUV_ID = %1").arg(kRegie));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Operations, TwoWorkstationsOnOneGroupLeaveOneOperationAndOneChange) {
    // A second workstation with its own connection, so its transaction really competes with that
    // of dm. A third connection, the administrator's, only watches for the wait.
    Poste autre;
    TdmOperationsRegies dm2(*autre.dm, Contexte(), Regie());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Both create group 40: the second, held until the first commits, finds it and is told.
    int second = 0;
    std::thread t;
    // The hook runs inside dm's transaction, after its checks and before its first write, so the
    // second workstation starts while the cash office is locked. The thread must not be joined
    // here: it waits for a commit that can come only once the hook returns.
    dm->avantEcriture = [&] {
        t = std::thread([&] {
            try {
                dm2.Ajouter(Saisie(40, {{kAutre, "3"}}));
                second = -1;
            } catch (const qor::EConcurrence&) {
                second = -2;
            }
        });
        // Holds dm until the other connection is seen waiting on the cash office's row. Otherwise
        // dm could commit before the thread began, and the test would no longer cover the wait.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT VAVUV_ID FROM REGIES%")));
    };
    dm->Ajouter(Saisie(40, {{kAutre, "7"}}));
    t.join();
    EXPECT_EQ(second, -2);
    EXPECT_EQ(operationsDuGroupe(40), 1);
    // Both modify it from what they loaded: the second is refused, the first change stays.
    const TGroupeOperation charge = dm->ChargerGroupe(40, true);
    // Both load before either one changes anything, so the two hold the same state and the second
    // save has an outdated one.
    const TGroupeOperation charge2 = dm2.ChargerGroupe(40, true);
    dm->avantEcriture = [&] {
        // The thread object can be assigned again only because it was joined above; assigning to
        // one still joinable ends the program.
        t = std::thread([&] {
            try {
                dm2.Modifier(Saisie(40, {{kAutre, "12"}}), charge2);
                second = -1;
            } catch (const qor::EConcurrence&) {
                second = -2;
            }
        });
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT VAVUV_ID FROM REGIES%")));
    };
    dm->Modifier(Saisie(40, {{kAutre, "9"}}), charge);
    t.join();
    // The hook captures local variables by reference while dm lives until TearDown, so it is
    // removed before they go out of scope.
    dm->avantEcriture = nullptr;
    EXPECT_EQ(second, -2);
    EXPECT_EQ(dm->ChargerGroupe(40).MontantAutre, M("9"));
    // 1000 at the opening plus the 9 of the accepted change: 1009 shows that the earlier 7 was
    // replaced, not added to, and that the refused 12 left no trace.
    EXPECT_EQ(cumuls(600), QStringLiteral("1009.0000/0.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Operations, TheBooksCheckFindsAnUnbalancedOperationATillOffItsLinesAndASecondPendingOperation) {
    dm->Ajouter(Saisie(32, {{kCaisse, "15"}}));
    dm->Ajouter(Saisie(40, {{kAutre, "7"}}));
    // Sorting and removing duplicates leaves the names of the broken rules, whatever the number of
    // rows that break each one.
    const auto casses = [] {
        QStringList n;
        for (const auto& b : qor::db::CheckBooks(Base())) n << b.name;
        n.sort();
        n.removeDuplicates();
        return n.join(QLatin1Char(','));
    };
    EXPECT_EQ(casses(), QString());
    // The cash line of group 32 loses 1 of credit: unbalanced, and the till no longer follows its lines.
    Sql(QStringLiteral("UPDATE LIGNES_AUTRES_OPERATIONS SET MONTANT_CREDIT = 14 WHERE MOYEN_REGLEMENT_VAVUV_ID = %1").arg(kMoyen0));
    EXPECT_EQ(casses(), QStringLiteral("LIGNES_AUTRES_OPERATIONS.EQUILIBRE,REGIES_COMPTES.CAISSE"));
    // The amount is put back so that the next damage is judged alone.
    Sql(QStringLiteral("UPDATE LIGNES_AUTRES_OPERATIONS SET MONTANT_CREDIT = 15 WHERE MOYEN_REGLEMENT_VAVUV_ID = %1").arg(kMoyen0));
    // A second pending operation of reference 400, written past the engine.
    {
        TransactionGuard t(*poste.dm);
        // This bypasses Ajouter, which would refuse a second pending operation with 240. The row
        // gets no lines, which is why the check reports the balance rule as well as the rule of
        // one per group.
        const auto op = dm->CreerOperation(40, 400, 0);
        qor::db::Run(poste.dm->MyConnection(),
                     QStringLiteral("INSERT INTO AUTRES_OPERATIONS_REGIES (AUTRE_OPERATION_VAVUV_ID, OPERATION_VAVUV_ID) "
                                    "VALUES (%1, %1)").arg(op));
        t.Commit();
    }
    EXPECT_EQ(casses(), QStringLiteral("AUTRES_OPERATIONS_REGIES.UNE_PAR_GROUPE,LIGNES_AUTRES_OPERATIONS.EQUILIBRE"));
}

TEST_F(Operations, TheListPrintsItsRowsWithTheirPayingPartyAndNothingWhenEmpty) {
    // The list passed here is not empty in size: it holds the single row of group 0, which
    // Document must recognise as nothing to print.
    EXPECT_THROW(dm->Document(2, dm->RemplirGrille(2)), qor::EQorError);
    dm->Ajouter(Saisie(30, {{kDepot, "25"}}));
    dm->Ajouter(Saisie(40, {{kAutre, "7"}}));
    const QString imprime = depenses_test::TexteDuPdf(*dm->Document(2, dm->RemplirGrille(2)));
    for (const char* attendu : {"MOUVEMENTS INTERNES", "LISTE DES OPERATIONS EN ATTENTE AU 15/06/2018",
                                "30 - Retrait du compte de dépôt en caisse", "40 - Justification des dépenses", "Régisseur",
                                "OPERATION", "PARTIE VERSANTE"})
        EXPECT_TRUE(imprime.contains(QString::fromUtf8(attendu))) << attendu << "\n" << imprime.toStdString();
    EXPECT_TRUE(imprime.contains(qor::MontantToStr(M("25"))));
}

TEST_F(Operations, CardReceiptsMovedToTheDepositAccountArePaidBackFromIt) {
    // 1 000 received by card and 1 000 on the deposit account; 300 of the card's moved to the deposit.
    dm->Ajouter(Saisie(51, {{kCarte, "300"}}));
    // Moving 300 by group 51 takes them from the card's figures, 1000 - 300 = 700, and adds them
    // to the deposit's, 1000 + 300 = 1300, for the receipts and the balances alike. Cash stays at
    // 1000.
    const FiguresReversement f = dm->Figures();
    for (const Colonne c : {kCaisse, kDepot, kCheque, kCarte, kChequeVacances}) EXPECT_TRUE(f[c].visible) << c;
    EXPECT_EQ(f[kCarte].aReverser, M("700"));
    EXPECT_EQ(f[kCarte].solde, M("700"));
    EXPECT_EQ(f[kDepot].aReverser, M("1300"));
    EXPECT_EQ(f[kDepot].solde, M("1300"));
    EXPECT_EQ(f[kCaisse].aReverser, M("1000"));
    // Paying back 1 000,01 from the deposit account is within its receipts (no question): only the
    // limit of 1 000 refuses it; 1 300,01 is beyond them.
    const TGroupeOperation rien;
    // The column is compared with its own receipts, 1300, and the total with 700's credit, 1000:
    // two separate bounds, and this amount lies between them.
    const Controle dans = dm->Controler(Saisie(24, {{kDepot, "1000.01"}}), rien, true);
    EXPECT_FALSE(dans.question);
    EXPECT_EQ(dans.message, 588);
    // Here both bounds are exceeded and the question comes first, as no confirmation was given.
    EXPECT_TRUE(dm->Controler(Saisie(24, {{kDepot, "1300.01"}}), rien, true).question);
    qor::testing::ExpectBooksBalanced(Base());
}
