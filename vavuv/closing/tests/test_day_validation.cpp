// The daily validation, driven through the programs' own entry modules: the checks before it opens
// (as a table), the entries of receipts, expenses and other operations, the numbering of days,
// entries, receipts and expenses, a validation abandoned, the periodicity, and two workstations.
#include "pilvo/expenses/tests/lock_wait.h"
#include "vavuv/closing/tests/support_journees.h"

using namespace journees_test;

// Every row of the table runs on a freshly built fixture: it sets the deposit means' maximum,
// whether the receipts side exists, the balance and the pending receipt, then calls
// ControlerPrealables alone. Preparer is not called, so the test covers the answer, the message
// and the absence of a transaction, not the writing of a day.
TEST_F(Validation, TheChecksBeforeOpeningRefuseOrAskInTheirOrder) {
    struct Cas {
        const char* nom;
        bool enAttente;
        bool journeeApres;
        const char* maximum;  // null: the deposit means has none
        const char* depot;    // deposited on the deposit account beforehand
        bool avancesSeules;
        int reponse;  // the answer to 609 when it is asked
        int message;  // the message shown, 0 none
        bool ouvre;
    };
    // The limits are traced to the cent: a balance of 100 against a maximum of 100 already asks
    // 609, against 100.01 it asks nothing, and a null maximum never asks. On 609 the user's answer
    // decides, while 607 and 608 refuse outright. The last row has the same 100 against 100 but no
    // receipts side, and no question comes.
    const Cas cas[] = {
        {"rien en attente", false, false, nullptr, nullptr, false, 0, 607, false},
        {"une journée après la date de travail", true, true, nullptr, nullptr, false, 0, 608, false},
        {"dépôt égal au maximum, refusé", true, false, "100", "100", false, qor::mrNo, 609, false},
        {"dépôt égal au maximum, accepté", true, false, "100", "100", false, qor::mrYes, 609, true},
        {"dépôt un centime sous le maximum", true, false, "100.01", "100", false, 0, 0, true},
        {"dépôt sans maximum", true, false, nullptr, "100", false, 0, 0, true},
        {"régie d'avances seule", true, false, "100", "100", true, 0, 0, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The framework has already called SetUp once, so each turn undoes the previous state
        // before rebuilding it. The last SetUp is left for the framework's own TearDown, which
        // keeps the calls paired.
        TearDown();
        SetUp();
        Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET MONTANT_MAX = %1 WHERE MOYEN_REGLEMENT_VAVUV_ID = %2")
                .arg(c.maximum ? QLatin1String(c.maximum) : QLatin1String("NULL")).arg(kDepot));
        // The receipts side is removed for every row and put back unless the office handles
        // advances alone, so the outcome doesn't depend on what SetUp inserted.
        Sql(QStringLiteral("DELETE FROM REGIES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie));
        if (!c.avancesSeules)
            Sql(QStringLiteral("INSERT INTO REGIES_RECETTES (VAVUV_ID, FONDS_CAISSE_MAX) VALUES (%1, 100)").arg(kRegie));
        if (c.depot) {
            // The deposit account's balance, then that day validated: only what follows is pending.
            autre(12, {{qor::vavuv::operations::kDepot, c.depot}});
            Sql(QStringLiteral("INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE) VALUES (993900001, %1, 1, "
                               "'2018-06-01')").arg(kRegie));
            // Attaching the deposit operation to day 1 keeps its balance on the account but takes
            // it out of the pending operations; the receipt entered next is then the one thing to
            // validate.
            Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = 993900001 WHERE VAVUV_ID = %1").arg(kRegie));
        }
        // The receipt is entered first: a save dated before a validated day is refused, the working
        // date moved back afterwards is what the validation meets.
        if (c.enAttente) recette({{kRepas, "10"}});
        // The working date is 15 June, so a day dated 16 June at 08:00 lies after it and brings
        // 608, although a receipt is pending.
        if (c.journeeApres)
            Sql(QStringLiteral("INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE) VALUES (993900002, %1, 2, "
                               "'2018-06-16 08:00:00')").arg(kRegie));
        // Messages shown while the data was being entered are dropped here, otherwise the count of
        // exactly one below could fail for a reason foreign to the checks.
        boite.Clear();
        // An answer is queued just for the rows that expect the question; 0 stands for no answer,
        // which is why the rows without 609 leave it at 0.
        if (c.reponse) boite.QueueAnswer(c.reponse);
        TdmAssistantValiJournee v(*poste.dm, Contexte(), regie());
        EXPECT_EQ(v.ControlerPrealables(), c.ouvre);
        if (c.message) {
            ASSERT_EQ(boite.Messages().size(), 1u);
            // The first 30 characters are enough to recognise the message, and a difference
            // further on in the text does not fail the test.
            EXPECT_EQ(boite.Last().text.left(30), poste.dm->GetMessageTexte(c.message).left(30));
        } else {
            EXPECT_TRUE(boite.Messages().empty());
        }
        // Whether the checks accept or refuse, they must leave no transaction open behind them.
        EXPECT_FALSE(poste.dm->InTransaction());
    }
}

// Covers one validation of mixed documents. The strings from ecritures read
// entry:line:account:side and amount, so "1:2:471:C40" is the second line of entry 1, a credit of
// 40 on account 471.
TEST_F(Validation, TheFirstDayNumbersFromOneAndEachDocumentMakesItsBalancedEntries) {
    RecevoirAvance(*poste.dm, 500);  // an operation without lines: pending, no entry
    // REPAS goes to account 700 and DIVERS to 471, so this receipt must be split. The 471 entry
    // comes out first although DIVERS was entered second.
    const long long deuxComptes = recette({{kRepas, "60"}, {kDivers, "40"}});
    // REPAS and CANT share account 700: the two debits of 60 and 40 stay separate lines, and their
    // credits are summed into one line of 100.
    const long long unCompte = recette({{kRepas, "60"}, {kCantine, "40"}});
    const long long achat = depense({{kFourn, "30"}, {kLivres, "20"}});
    EXPECT_EQ(valider(), 1);
    // Two accounts: two entries, each the means' debit then the nature's credit; one account: one
    // entry of three lines; an expense: its nature's debit first, then the means' credits.
    EXPECT_EQ(ecritures(deuxComptes), QStringLiteral("1:1:5112:D40 1:2:471:C40 2:1:5112:D60 2:2:700:C60"));
    EXPECT_EQ(ecritures(unCompte), QStringLiteral("3:1:5112:D60 3:2:5112:D40 3:3:700:C100"));
    // The expense mirrors the one-account receipt: 30 + 20 is summed on the debit of 600, and the
    // two credits on 531 stay apart.
    EXPECT_EQ(ecritures(achat), QStringLiteral("4:1:600:D50 4:2:531:C30 4:3:531:C20"));
    EXPECT_EQ(numeros("RECETTES_REGIES"), QStringLiteral("1,2"));
    EXPECT_EQ(numeros("DEPENSES_REGIES"), QStringLiteral("1"));
    // Zero covers the advance too: it made no entry, yet it has to be attached to the day, or it
    // would come back as pending at the next validation.
    EXPECT_EQ(enAttente(), 0);
    // Every document line carries the entry line made of it.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = "
                                    "L.RECETTE_VAVUV_ID WHERE R.VAVUV_ID = %1 AND L.LIGNE_ECRITURE_VAVUV_ID IS NULL").arg(kRegie)),
              0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_DEPENSES_REGIES L JOIN DEPENSES_REGIES D ON D.DEPENSE_VAVUV_ID = "
                                    "L.DEPENSE_VAVUV_ID WHERE D.VAVUV_ID = %1 AND L.LIGNE_ECRITURE_VAVUV_ID IS NULL").arg(kRegie)),
              0);
    // The three columns are glued into one value: day number 1, JD_EDITE at O, then the working
    // date.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO_JOURNEE, JD_EDITE, DATE(DATE_JOURNEE)) FROM JOURNEES WHERE VAVUV_ID = %1")
                        .arg(kRegie)),
              QStringLiteral("1O2018-06-15"));
    qor::testing::ExpectBooksBalanced(Base());
}

// Three validations of 4, 2 and 2 receipts follow each other. Each receipt has a single nature and
// so makes one entry, which is why the entry numbers end at 8 while the receipt numbers are
// disturbed on the way.
TEST_F(Validation, TheNextDayFollowsAndTheProvisionalNumbersBecomeConsecutive) {
    for (int i = 0; i < 4; ++i) recette({{kRepas, "5"}});
    EXPECT_EQ(valider(), 1);
    recette({{kRepas, "7"}});
    recette({{kRepas, "9"}});
    // Opens gaps among the pending numbers: 5 becomes 5 + 2 + 0 = 7 and 6 becomes 6 + 2 + 1 = 9.
    // Neither target is held by another receipt, so the update cannot collide with itself. The
    // amounts 7 and 9 happen to equal these provisional numbers.
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET NUMERO = NUMERO + 2 + (NUMERO - 5) WHERE VAVUV_ID = %1 AND NUMERO > 4").arg(kRegie));
    EXPECT_EQ(numeros("RECETTES_REGIES"), QStringLiteral("1,2,3,4,7,9"));
    EXPECT_EQ(valider(), 2);
    EXPECT_EQ(numeros("RECETTES_REGIES"), QStringLiteral("1,2,3,4,5,6"));
    // Checks that the order survived the renumbering: the receipt of 7 is now number 5 and the one
    // of 9 number 6. Multiplying by 1e0 turns the decimal into a floating value, so 7.00 prints as
    // 7.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(R.NUMERO, '=', R.MONTANT * 1e0) ORDER BY R.NUMERO) FROM RECETTES_REGIES "
                                   "R WHERE R.VAVUV_ID = %1 AND R.NUMERO > 4").arg(kRegie)),
              QStringLiteral("5=7,6=9"));
    // A provisional number below the last validated one, and one equal to a final number to come:
    // the key still holds while they move.
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET NUMERO = 10 WHERE VAVUV_ID = %1 AND NUMERO = 6").arg(kRegie));
    recette({{kRepas, "1"}});  // 11
    recette({{kRepas, "2"}});  // 12, then 6: the pending 6 and 11 become 11 and 12
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET NUMERO = 6 WHERE VAVUV_ID = %1 AND NUMERO = 12").arg(kRegie));
    EXPECT_EQ(valider(), 3);
    EXPECT_EQ(numeros("RECETTES_REGIES"), QStringLiteral("1,2,3,4,5,10,11,12"));
    // The last validated number is 10, so the pending ones restart at 11 in the order of their
    // provisional numbers. The receipt of 2, held at 6, takes 11 while the receipt of 1 still
    // occupies it, and that one moves on to 12.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, '=', MONTANT * 1e0) ORDER BY NUMERO) FROM RECETTES_REGIES "
                                   "WHERE VAVUV_ID = %1 AND NUMERO > 10").arg(kRegie)),
              QStringLiteral("11=2,12=1"));
    // Entry numbers ran on across the days.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO_ECRITURE ORDER BY NUMERO_ECRITURE) FROM ECRITURES_REGIES WHERE "
                                   "VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("1,2,3,4,5,6,7,8"));
    qor::testing::ExpectBooksBalanced(Base());
}

// The common account 543 is on the credit side here, so the single entry keeps the debits of 30
// and 70 as lines and closes with their total, 100.
TEST_F(Validation, AGroupWithItsCommonAccountOnTheCreditSideSumsItsDebits) {
    autre(12, {{qor::vavuv::operations::kCaisse, "30"}, {qor::vavuv::operations::kDepot, "70"}});
    EXPECT_EQ(valider(), 1);
    EXPECT_EQ(ecritures(), QStringLiteral("1:1:531:D30 1:2:5151:D70 1:3:543:C100"));
    qor::testing::ExpectBooksBalanced(Base());
}

// Compares two independent records of the same operation for every group in the reference list:
// the postings made on the accounts when it was saved, and the entry lines made when its day was
// validated.
TEST_F(Validation, EveryGroupsEntryEqualsWhatItsOperationPostedAccountByAccount) {
    // Enough on every account for the groups that take money out.
    {
        qor::vavuv::posting::TdmRegiesMod m(*poste.dm, Contexte(), regie());
        qor::TransactionGuard t(*poste.dm);
        const auto op = m.CreerOperation(10, 100, 0);
        // These accounts receive 1000 on the debit side and the next list 1000 on the credit side,
        // far more than the small amounts the groups move afterwards.
        for (int n : {531, 5151, 5112, 5113, 5115, 470, 542, 600})
            m.MouvementerCompte(Compte(n), qor::vavuv::posting::kMoyenDebit, Currency::fromUnits(1000), op);
        for (int n : {700, 471, 543, 544, 5159})
            m.MouvementerCompte(Compte(n), qor::vavuv::posting::kCompteCredit, Currency::fromUnits(1000), op);
        t.Commit();
    }
    Sql(QStringLiteral("UPDATE REGIES_RECETTES SET FONDS_CAISSE_MAX = 10000 WHERE VAVUV_ID = %1").arg(kRegie));
    Sql(QStringLiteral("UPDATE REGIES_AVANCES SET AVANCE = 100000 WHERE VAVUV_ID = %1").arg(kRegie));
    for (const auto& g : qor::vavuv::operations::Groupes()) {
        SCOPED_TRACE(g.groupe);
        TGroupeOperation saisi;
        saisi.Groupe = g.groupe;
        int n = 10;
        // Each column gets its own amount, 10, then 11, then 12, so two lines written to each
        // other's account would change the totals instead of passing unnoticed.
        for (const auto& r : g.references) saisi.Montant(r.colonne) = Currency::fromUnits(n++);
        TdmOperationsRegies(*poste.dm, Contexte(), regie()).Ajouter(saisi);
        valider();
        // Per account: what the group's operations posted, and what its entries hold.
        const QString filtre = QStringLiteral("SELECT O.OPERATION_VAVUV_ID FROM OPERATIONS_REGIES O JOIN TYPE_OP_REG T ON "
                                              "T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1 AND "
                                              "T.GROUPE_OPERATION_VAVUV_REF_ID IN (%2, %3)")
                                   .arg(kRegie).arg(g.groupe).arg(g.groupe * 10);
        // Builds one "account:debits/credits" item per account. The HAVING clause drops accounts
        // with nothing but zero postings, yet keeps one debited 10 and credited 10: its net is 0
        // but its sum is 20.
        const QString poste_ = Texte(QStringLiteral("SELECT GROUP_CONCAT(X ORDER BY X) FROM (SELECT CONCAT(C.NUMERO, ':', "
                                                    "SUM(IF(P.SENS = 'D', P.MONTANT, 0)) + 0, '/', SUM(IF(P.SENS = 'C', P.MONTANT, 0)) "
                                                    "+ 0) AS X FROM ECRITURES_COMPTES_REGIES P JOIN REGIES_COMPTES C ON "
                                                    "C.VAVUV_COMPTE_ID = P.VAVUV_COMPTE_ID WHERE P.OPERATION_VAVUV_ID IN (%1) "
                                                    "GROUP BY C.NUMERO HAVING SUM(IF(P.SENS = 'D', P.MONTANT, -P.MONTANT)) <> 0 OR "
                                                    "SUM(P.MONTANT) <> 0) Y").arg(filtre));
        // Same format and same sort as the string above, so the two can be compared as text.
        // COALESCE is needed because the sum of a column holding only nulls is null, which would
        // make the whole item null.
        const QString ecrit = Texte(QStringLiteral("SELECT GROUP_CONCAT(X ORDER BY X) FROM (SELECT CONCAT(C.NUMERO, ':', "
                                                   "COALESCE(SUM(L.DEBIT), 0) + 0, '/', COALESCE(SUM(L.CREDIT), 0) + 0) AS X FROM "
                                                   "ECRITURES_REGIES E JOIN LIGNES_ECRITURES_REGIES L ON L.ECRITURE_VAVUV_ID = "
                                                   "E.ECRITURE_VAVUV_ID JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = L.VAVUV_COMPTE_ID "
                                                   "WHERE E.OPERATION_VAVUV_ID IN (%1) GROUP BY C.NUMERO) Y").arg(filtre));
        // Without this check, a group that produced neither postings nor entries would pass the
        // equality with two empty strings.
        EXPECT_FALSE(ecrit.isEmpty());
        EXPECT_EQ(ecrit, poste_);
    }
    qor::testing::ExpectBooksBalanced(Base());
}

// Each row spoils one reference value and leaves the other valid, so the refusal can be traced to
// that value. The same pending operation serves both rows, since a refused validation must leave
// it pending.
TEST_F(Validation, AGroupWithoutACommonSideOrAccountStopsTheValidationNamingIt) {
    struct Cas {
        const char* nom;
        const char* commun;
        const char* numero;
        const char* attendu;
    };
    const Cas cas[] = {
        {"sans sens", "X", "543", "Le groupe d'opérations 12 n'indique pas le sens"},
        {"sans compte", "C", "9999", "Le compte 9999, compte commun du groupe d'opérations 12"},
    };
    autre(12, {{qor::vavuv::operations::kCaisse, "30"}});
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql(QStringLiteral("UPDATE GROUPES_OPERATIONS_REGIES_REF SET CPT_COMMUN = '%1' WHERE GROUPE_OPERATION_VAVUV_REF_ID = 12")
                .arg(QLatin1String(c.commun)));
        Sql(QStringLiteral("UPDATE OPERATIONS_REGIES_REFERENCES SET NUMERO_C = '%1' WHERE OPERATION_VAVUV_REFERENCE_ID = 121")
                .arg(QLatin1String(c.numero)));
        TdmAssistantValiJournee v(*poste.dm, Contexte(), regie());
        try {
            v.Preparer();
            // Reached only if Preparer did not throw; the failure is recorded without leaving the
            // test, so the reference rows are still restored at the end.
            ADD_FAILURE() << "validated";
        } catch (const EValidationRefusee& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.attendu))) << e.Message().toStdString();
        }
        EXPECT_FALSE(poste.dm->InTransaction());
        EXPECT_EQ(enAttente(), 1);
        EXPECT_EQ(ecritures(), QString());
    }
    // The reference tables are changed in place and group 12 serves other tests here, so both
    // values are put back. The expectations above don't stop the test, so a failed one still lets
    // these lines run.
    Sql("UPDATE GROUPES_OPERATIONS_REGIES_REF SET CPT_COMMUN = 'C' WHERE GROUPE_OPERATION_VAVUV_REF_ID = 12");
    Sql("UPDATE OPERATIONS_REGIES_REFERENCES SET NUMERO_C = '543' WHERE OPERATION_VAVUV_REFERENCE_ID = 121");
    qor::testing::ExpectBooksBalanced(Base());
}

// Covers both ways out of a prepared day without finishing it: an explicit Abandonner, and the
// destruction of the wizard.
TEST_F(Validation, AValidationAbandonedLeavesEverythingPendingAsItWas) {
    recette({{kRepas, "5"}});
    recette({{kRepas, "6"}});
    // Moves the provisional numbers to 11 and 12. A validation would turn them into 1 and 2, so
    // finding 11 and 12 afterwards proves that the renumbering was undone as well.
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET NUMERO = NUMERO + 10 WHERE VAVUV_ID = %1").arg(kRegie));
    {
        TdmAssistantValiJournee v(*poste.dm, Contexte(), regie());
        v.Preparer();
        // The documents printed meanwhile see the day on the same connection.
        EXPECT_EQ(db::ScalarInteger(poste.dm->MyConnection(),
                                    QStringLiteral("SELECT COUNT(*) FROM JOURNEES WHERE VAVUV_ID = :r"), {{QStringLiteral("r"), kRegie}}),
                  1);
        EXPECT_EQ(v.NumeroJournee(), 1);
        v.Abandonner();
    }
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(enAttente(), 2);
    EXPECT_EQ(numeros("RECETTES_REGIES"), QStringLiteral("11,12"));
    EXPECT_EQ(ecritures(), QString());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM JOURNEES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    {
        // The wizard destroyed without "Terminer" rolls back too.
        TdmAssistantValiJournee v(*poste.dm, Contexte(), regie());
        // Neither Terminer nor Abandonner follows: the end of this block destroys the wizard, and
        // the count after it shows the two receipts pending again.
        v.Preparer();
    }
    EXPECT_EQ(enAttente(), 2);
    qor::testing::ExpectBooksBalanced(Base());
}

// Each row validates a day on 10 May, then one on 15 June, and checks the result in three places:
// the issue returned by Terminer, the stored PERIODE_DEPASSEE, and the receipts check of the cash
// office.
TEST_F(Validation, AnExceededPeriodicityIsMarkedOnTheSideTheDayMoved) {
    struct Cas {
        const char* nom;
        int periodicite;
        bool recettes, depenses;
        const char* attenduRecettes;
        const char* attenduAvances;
    };
    // From 1 May to 15 June there are 45 days. A periodicity of 46 is therefore still running,
    // while 45 is already exceeded: the mark is set once the elapsed days reach the periodicity,
    // not one day later.
    const Cas cas[] = {
        {"recettes au-delà de la période", 30, true, false, "O", "N"},
        {"recettes dans la période", 46, true, false, "N", "N"},
        {"recettes le dernier jour de la période", 45, true, false, "O", "N"},
        {"dépenses au-delà de la période", 30, false, true, "N", "O"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ViderValidation();
        Sql(QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'N', PERIODICITE_RECETTES = %1 WHERE VAVUV_ID = %2")
                .arg(c.periodicite).arg(kRegie));
        // Both sides get the same periodicity, so in the rows of 30 the side without documents
        // would be late as well; it must stay at N because the day did not move it.
        Sql(QStringLiteral("UPDATE REGIES_AVANCES SET PERIODE_DEPASSEE = 'N', PERIODICITE_AVANCE = %1 WHERE VAVUV_ID = %2")
                .arg(c.periodicite).arg(kRegie));
        // IGNORE lets the row be inserted again on each turn, whether or not the supplier is still
        // there.
        Sql(QStringLiteral("INSERT IGNORE INTO FOURNISSEURS_REGIES (FOURNISSEUR_VAVUV_ID, RAISON_SOCIALE) VALUES (%1, "
                           "'PAPETERIE MARTIN')").arg(kFournisseur));
        auto documents = [&] {
            if (c.recettes) recette({{kRepas, "5"}});
            if (c.depenses) {
                // The advance comes first, so that the expense of 5 has money to draw on.
                RecevoirAvance(*poste.dm, 100);
                depense({{kFourn, "5"}});
            }
        };
        // A first day on 10 May, inside the period opened on 1 May; then 15 June.
        documents();
        // A copy, so the fixture's own working date stays at 15 June for the second validation;
        // only the first wizard receives the May date.
        SessionContext mai = Contexte();
        mai.dateTravail = QDate(2018, 5, 10);
        {
            TdmAssistantValiJournee v(*poste.dm, mai, regie());
            v.Preparer();
            const TIssueValidation issue = v.Terminer();
            // 10 May is 9 days into the period, below every periodicity in the table, so no side
            // can be marked yet.
            EXPECT_FALSE(issue.recettesDepassees || issue.avancesDepassees);
        }
        documents();
        TdmAssistantValiJournee v(*poste.dm, Contexte(), regie());
        v.Preparer();
        const TIssueValidation issue = v.Terminer();
        EXPECT_EQ(issue.recettesDepassees, QLatin1String(c.attenduRecettes) == QLatin1String("O"));
        EXPECT_EQ(issue.avancesDepassees, QLatin1String(c.attenduAvances) == QLatin1String("O"));
        EXPECT_EQ(Texte(QStringLiteral("SELECT PERIODE_DEPASSEE FROM REGIES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie)),
                  QLatin1String(c.attenduRecettes));
        EXPECT_EQ(Texte(QStringLiteral("SELECT PERIODE_DEPASSEE FROM REGIES_AVANCES WHERE VAVUV_ID = %1").arg(kRegie)),
                  QLatin1String(c.attenduAvances));
        // The main window then refuses the receipts' list.
        EXPECT_EQ(qor::vavuv::TdmRegies(*poste.dm, Contexte()).PeriodeRecettesNonDepassee(kRegie),
                  QLatin1String(c.attenduRecettes) == QLatin1String("N"));
    }
    qor::testing::ExpectBooksBalanced(Base());
}

// Two connections compete for the same day within a single thread, which fixes the order of the
// steps. The second wizard is refused twice, for different reasons, and the number carried by the
// exception tells them apart.
TEST_F(Validation, TwoWorkstationsValidatingOneCashOfficeMakeOneDayAndTheOtherIsTold) {
    recette({{kRepas, "5"}});
    // This local workstation hides the fixture's autre helper for the rest of the test.
    Poste autre;
    // Both checked before either writes: the first validates and commits, the second then finds
    // nothing pending under the lock and is told.
    TdmAssistantValiJournee premier(*poste.dm, Contexte(), regie()), second(*autre.dm, Contexte(), regie());
    ASSERT_TRUE(premier.ControlerPrealables());
    ASSERT_TRUE(second.ControlerPrealables());
    premier.Preparer();
    // While the first is open, the second waits for its lock, then is told.
    try {
        // The first wizard cannot finish while this call blocks the thread, so the wait can only
        // end in a refusal. It carries number 0, not 607: the lock was not obtained, so nothing is
        // said about what is pending.
        second.Preparer();
        ADD_FAILURE() << "validated twice";
    } catch (const EValidationRefusee& e) {
        EXPECT_EQ(e.Numero(), 0);
    }
    premier.Terminer();
    try {
        // The same wizard is tried again after its refusal. The lock is free now, but the first
        // validation has taken the receipt, hence 607, the message for nothing pending.
        second.Preparer();
        ADD_FAILURE() << "validated twice";
    } catch (const EValidationRefusee& e) {
        EXPECT_EQ(e.Numero(), 607);
    }
    EXPECT_FALSE(autre.dm->InTransaction());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM JOURNEES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

// The save really has to run at the same time as the open validation, so it gets its own thread
// and connection, and a third connection observes the wait.
TEST_F(Validation, AReceiptSavedDuringAnotherWorkstationsValidationWaitsAndLandsInTheNextDay) {
    recette({{kRepas, "5"}});
    Poste autre;
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    TdmAssistantValiJournee v(*poste.dm, Contexte(), regie());
    v.Preparer();
    long long operation = 0;
    // The thread works on the other workstation's module alone. It writes operation, which is read
    // only after the join, so the variable needs no lock.
    std::thread t([&] {
        qor::vavuv::receipts::TdmRecetteRegisseur dm(*autre.dm, Contexte(), regie());
        qor::vavuv::receipts::TRecette r;
        r.moyenReglementId = kChq;
        r.vavuvCompteId = Compte(5112);
        qor::vavuv::receipts::TLigneRecette l;
        l.montant = M("8");
        l.natureRecetteId = kRepas;
        l.vavuvCompteId = Compte(700);
        l.code = QStringLiteral("REPAS");
        std::vector<qor::vavuv::receipts::TLigneRecette> ls{l};
        dm.Enregistrer(r, ls, {});
        operation = r.operationVavuvId;
    });
    // Terminer must not run before the save is seen waiting, or the test would prove nothing about
    // the lock. This is an EXPECT because leaving here would destroy a thread not yet joined,
    // which ends the program.
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("INSERT INTO OPERATIONS_REGIES%")));
    // Has to come before the join: the thread waits for a lock that this validation holds, so
    // joining first would leave both sides waiting.
    v.Terminer();
    t.join();
    // Still 0 if the save did not go through; the queries below would then look for an operation
    // that does not exist.
    ASSERT_NE(operation, 0);
    // A null day, read as 0, means the receipt was not swept into the day being validated while it
    // waited.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COALESCE(JOURNEE_ID, 0) FROM OPERATIONS_REGIES WHERE OPERATION_VAVUV_ID = %1").arg(operation)),
              0);
    EXPECT_EQ(valider(), 2);
    // The late receipt makes entry 2 in day 2: numbering continues after the entry of the first
    // receipt, with no gap left by the wait.
    EXPECT_EQ(ecritures(operation), QStringLiteral("2:1:5112:D8 2:2:700:C8"));
    EXPECT_EQ(numeros("RECETTES_REGIES"), QStringLiteral("1,2"));
    qor::testing::ExpectBooksBalanced(Base());
}
