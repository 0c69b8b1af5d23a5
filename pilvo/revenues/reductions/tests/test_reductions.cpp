// Cancellation-reductions on a small budget: the slip, order and line chain and which lines it
// offers, the amount check, the reductions without prior revenue on attenuation lines, the list,
// and two users on one line.
#include <gtest/gtest.h>

#include <thread>

#include "db/testing/books_balanced.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/revenues/reductions/reductions.h"
#include "pilvo/revenues/tests/revenues_fixture.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::reductions;
using namespace qor::pilvo::revenues::testing;

namespace {

// Slip 500 ('RC', edited) carries order 600 (revenue 700: line 801 of 120.00 on AP 7067, line 802 of
// 30.00 on VS 7067); slip 501 is not edited yet, slip 502 is of another origin.
void CreerRecettesEmises() {
    // The base budget comes first: the revenue lines inserted below name imputations 1 and 4,
    // which this function does not create itself. Tests also call it again in mid-test to start
    // over from the same rows.
    CreerBudgetRecettes();
    // With the checks on, emptying these tables would have to go from children to parents. Off,
    // the list can stand in any order.
    Sql("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"ANNULS_RECETTES_SAISIES", "BORDEREAUX", "ORDRES_ANNUL_RECETTES", "REIMPUTATIONS", "EUROS",
                          "DOMAINES_ACTIVITES_COMPTES"})
        Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // The checks are back on before the inserts, so the rows below go in parents first: slips,
    // then order 600, then revenue 700, then its lines. The order's 150 is the sum of the two
    // lines, 120 + 30, and the debtor carries trailing blanks so that the trimming can be tested.
    Sql("SET FOREIGN_KEY_CHECKS = 1");
    for (const char* s : {
             "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES "
             "(500, '0750001A', 3, 'RC', '2024-03-01'), (501, '0750001A', 4, 'RC', NULL), "
             "(502, '0750001A', 5, 'AR', '2024-03-02'), (503, '0750002B', 1, 'RC', '2024-03-02')",
             "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) VALUES "
             "(600, '0750001A', 12, 500, 150)",
             "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO, ORDRE_RECETTES_ID, DEBITEUR, MONTANT) "
             "VALUES (700, '0750001A', 1, 600, 'MARTIN   ', 150)",
             "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES "
             "(801, 700, 1, 120), (802, 700, 4, 30)",
         })
        Sql(s);
}

// Keeps the order of the entries, so a comparison with a list checks the sort as well as the
// content.
QStringList Textes(const std::vector<TLigneCombo>& l) {
    QStringList r;
    for (const TLigneCombo& x : l) r << x.texte;
    return r;
}

class Reductions : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerRecettesEmises();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmReductions>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    // dm was built on state's data module, so it is released first. The reverse order would leave
    // it standing on a destroyed module.
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // Builds what the dialog would send for a line with prior revenue. The amount offered is read
    // at the moment of the call, so a test that changes the line afterwards holds an outdated
    // offer, which the save compares with the current amount. Call it after the data is set up,
    // unless a stale offer is the point of the test.
    TSaisieReduction Sur(std::int64_t ligne, const char* montant) {
        TSaisieReduction s;
        s.recetteImputationId = ligne;
        s.montantOffert = dm->MontantAReduire(ligne);
        s.debiteur = dm->GetDebiteur(ligne);
        s.reference = QStringLiteral("Avoir 1");
        s.montant = M(montant);
        s.nbPieces = 1;
        return s;
    }
    // Saves in creation mode (0), where there is no earlier copy to compare, hence the empty
    // TReductionListee. The callback stands for the user's answer to the question on an unopened
    // budget line, yes by default.
    TResultatReduction Creer(const TSaisieReduction& s, bool ouvrir = true) {
        return dm->Enregistrer(0, s, TReductionListee{}, [ouvrir] { return ouvrir; });
    }
    // Counts without a filter, which works because the setup emptied the table: the result is
    // exactly what the test wrote.
    std::int64_t Nombre() { return Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES"); }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmReductions> dm;
};

TEST_F(Reductions, TheChainOffersEditedRevenueSlipsTheirOrdersAndReducibleLines) {
    // Of the four slips just one passes: 501 has no edition date, 502 has origin 'AR' and 503
    // belongs to establishment 0750002B.
    EXPECT_EQ(Textes(dm->RemplirComboBordereaux()), QStringList{"n° 3 du 01/03/2024"});
    // Order 600 appears twice because its two lines fall on different services; each entry names
    // the service and the account, not just the order number.
    EXPECT_EQ(Textes(dm->RemplirComboOrdres(500)), (QStringList{"n° 12 : AP - 7067", "n° 12 : VS - 7067"}));
    const auto lignes = dm->RemplirComboRecettes(600);
    // The two gaps between the dashes are the domain and the activity, which these lines do not
    // have. The figure in brackets is what can still be reduced.
    EXPECT_EQ(Textes(lignes), (QStringList{"AP -  -  - 7067 (120.00)", "VS -  -  - 7067 (30.00)"}));
    EXPECT_EQ(lignes[0].id, 801);
    EXPECT_EQ(dm->GetDebiteur(801), "MARTIN");
    // An unknown line gives an empty text and not an error.
    EXPECT_EQ(dm->GetDebiteur(999), "");
    EXPECT_EQ(dm->GetImputationID(801), 1);
    const TdmReductions::TChaine ch = dm->ChargerRecette(801);
    ASSERT_TRUE(ch.trouvee);
    EXPECT_EQ(ch.bordereau, "n° 3 du 01/03/2024");
    EXPECT_EQ(ch.ordre, "n° 12 : AP -  -  - 7067");
    EXPECT_EQ(ch.ligne.montant, M("120"));
}

TEST_F(Reductions, TheAmountMayReachButNotPassWhatIsStillReducible) {
    struct Cas {
        const char* montant;
        bool sauvee;
        const char* message;
        const char* reste;  // MONTANT_AREDUIRE after
    };
    // Both cases run on the same data, refusal first. 120.01 passes the 120.00 offered by one cent
    // and must leave it whole, so that 120.00 can then be accepted and bring the rest to 0.00.
    for (const Cas& c : std::vector<Cas>{{"120.01", false, "Dépassement du montant à réduire.", "120.00"},
                                         {"120.00", true, "", "0.00"}}) {
        SCOPED_TRACE(c.montant);
        const TResultatReduction r = Creer(Sur(801, c.montant));
        EXPECT_EQ(r.issue == IssueReduction::Sauvee, c.sauvee);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(dm->MontantAReduire(801).toString(2), c.reste);
    }
    // One row after two attempts: the refused one wrote nothing.
    EXPECT_EQ(Nombre(), 1);
    // The reduction got its currency record as it was written.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ANNULS_RECETTES_SAISIES A JOIN EUROS E ON E.EURO_ID = A.EURO_ID "
                     "WHERE A.IMPUTATION_ID = 1 AND A.RECETTE_IMPUTATION_ID = 801 AND A.DEBITEUR = 'MARTIN'"),
              1);
    // A line reduced to nothing is no longer offered.
    EXPECT_EQ(Textes(dm->RemplirComboRecettes(600)), QStringList{"VS -  -  - 7067 (30.00)"});
}

TEST_F(Reductions, APendingLineIsNotOfferedTwiceAndARejectedReductionGivesItsAmountBack) {
    const TResultatReduction r = Creer(Sur(801, "50"));
    ASSERT_EQ(r.issue, IssueReduction::Sauvee) << r.message.toStdString();
    EXPECT_EQ(Textes(dm->RemplirComboRecettes(600)), QStringList{"VS -  -  - 7067 (30.00)"});
    EXPECT_FALSE(dm->RecetteEstUtilisable(801, -1, -1));
    // Passing the pending reduction's own id leaves it out of the check. Without that exception a
    // reduction would block its own modification.
    EXPECT_TRUE(dm->RecetteEstUtilisable(801, r.reductionId, -1));
    EXPECT_EQ(Creer(Sur(801, "10")).message, textes::RecetteReservee());

    // Once a reduction order carries it the line is free again with 70.00; a rejected order gives back.
    Sql("INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO) VALUES (650, '0750001A', 1)");
    // No WHERE is needed, the table holds a single row. From here the reduction is carried by
    // order 650 and 120.00 - 50.00 = 70.00 can be offered again.
    Sql("UPDATE ANNULS_RECETTES_SAISIES SET ORDRE_ANNUL_RECETTE_ID = 650");
    EXPECT_EQ(Textes(dm->RemplirComboRecettes(600)), (QStringList{"AP -  -  - 7067 (70.00)", "VS -  -  - 7067 (30.00)"}));
    // A rejected order no longer counts against the line, so the 50.00 comes back and the whole
    // 120.00 is reducible.
    Sql("UPDATE ORDRES_ANNUL_RECETTES SET REJET_ID = 1");
    EXPECT_EQ(dm->MontantAReduire(801), M("120"));
    // Modifying or deleting a reduction on an order is refused, nothing written.
    TReductionListee lue;
    // The copy is read after the order was attached, so it matches what is stored. The refusals
    // below therefore come from the order and not from an outdated copy.
    ASSERT_TRUE(dm->LireReduction(r.reductionId, lue));
    TSaisieReduction s = Sur(801, "40");
    s.montantOffert = M("120");
    EXPECT_EQ(dm->Enregistrer(1, s, lue, {}).message, textes::SurBordereauModification());
    EXPECT_EQ(dm->Supprimer(r.reductionId).message, textes::SurBordereauSuppression());
    EXPECT_EQ(Entier("SELECT MONTANT FROM ANNULS_RECETTES_SAISIES"), 50);
}

TEST_F(Reductions, WhichLinesAreOffered) {
    struct Cas {
        const char* nom;
        std::vector<const char*> sql;
        bool offerte;  // line 801
        const char* reste = "120.00";
    };
    const std::vector<Cas> cas = {
        {"plain", {}, true},
        {"order rejected", {"UPDATE ORDRES_RECETTES SET REJET_ID = 9"}, false},
        {"open re-imputation names it",
         {"INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, RECETTE_IMPUTATION_ID) VALUES (40, 1, 801)"}, false},
        {"numbered re-imputation names it",
         {"INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, RECETTE_IMPUTATION_ID, NUMERO) VALUES (40, 1, 801, 3)"}, true},
        {"made by an uncertified re-imputation",
         {"INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID) VALUES (41, 1)",
          "UPDATE RECETTES_IMPUTATIONS SET REIMPUTATION_ID = 41 WHERE RECETTE_IMPUTATION_ID = 801"},
         false},
        {"made by a certified re-imputation",
         {"INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, CERTIFICAT_REIMPUTATION_ID) VALUES (41, 1, 5)",
          "UPDATE RECETTES_IMPUTATIONS SET REIMPUTATION_ID = 41 WHERE RECETTE_IMPUTATION_ID = 801"},
         true},
        {"made by a rejected certified re-imputation",
         {"INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, CERTIFICAT_REIMPUTATION_ID, REJET_ID) VALUES (41, 1, 5, 2)",
          "UPDATE RECETTES_IMPUTATIONS SET REIMPUTATION_ID = 41 WHERE RECETTE_IMPUTATION_ID = 801"},
         false},
        {"partly re-imputed", {"UPDATE RECETTES_IMPUTATIONS SET MONTANT_REIMPUTE = 20 WHERE RECETTE_IMPUTATION_ID = 801"}, true,
         "100.00"},
        {"reversal revenue", {"UPDATE RECETTES_SAISIES SET ORIGINE = 'X'"}, false},
        {"reversal revenue beyond its order",
         {"UPDATE RECETTES_SAISIES SET ORIGINE = 'X'", "UPDATE RECETTES_IMPUTATIONS SET DEPASSEMENT = 'O' WHERE RECETTE_IMPUTATION_ID = 801"},
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The data is rebuilt for each case, otherwise the rejection of one case would still hide
        // the line in the next.
        CreerRecettesEmises();
        for (const char* s : c.sql) Sql(s);
        bool vue = false;
        for (const TLigneCombo& l : dm->RemplirComboRecettes(600)) vue = vue || l.id == 801;
        EXPECT_EQ(vue, c.offerte);
        EXPECT_EQ(dm->MontantAReduire(801).toString(2), c.reste);
    }
}

TEST_F(Reductions, ARestrictedUserSeesOnlyHisServicesLines) {
    Sql("DELETE FROM PROFILS_POUR_SERVICES");
    Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 2)");
    TdmReductions restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{7, 0, 0});
    EXPECT_EQ(Textes(restreint.RemplirComboOrdres(500)), QStringList{"n° 12 : VS - 7067"});
    EXPECT_EQ(Textes(restreint.RemplirComboRecettes(600)), QStringList{"VS -  -  - 7067 (30.00)"});
    // The restriction holds for a direct load by id as well, not just for the lists.
    EXPECT_FALSE(restreint.ChargerRecette(801).trouvee);
}

TEST_F(Reductions, TypedTextIsStoredAsTypedAndTheListShowsTheWaitingOnes) {
    TSaisieReduction s = Sur(802, "10");
    // Quotes, backslashes and accents must reach the table unharmed by the building of the SQL.
    // The debtor alone is changed on the way, put in capitals with its accent: "école" becomes
    // "ÉCOLE".
    s.debiteur = QStringLiteral("l'école \\ nord");
    s.reference = QStringLiteral("réf ' \\n");
    s.commentaire = QStringLiteral("a\\'b");
    const TResultatReduction r = Creer(s);
    ASSERT_EQ(r.issue, IssueReduction::Sauvee);
    TReductionListee lue;
    ASSERT_TRUE(dm->LireReduction(r.reductionId, lue));
    EXPECT_EQ(lue.debiteur, QStringLiteral("L'ÉCOLE \\ NORD"));
    EXPECT_EQ(lue.reference, s.reference);
    EXPECT_EQ(lue.commentaire, s.commentaire);

    // The arguments are the selection (0 for everything), the value selected (-1 for none) and the
    // sort (0 chronological, 1 by imputation), in the order of the entries of the list window's
    // combos.
    dm->PreparerListe(0, -1, 0);
    ASSERT_EQ(dm->Liste().size(), 1u);
    const auto services = dm->RemplirValeursSelection(1);
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].texte, "VS - Vie scolaire");
    dm->PreparerListe(1, static_cast<int>(services[0].id), 1);
    EXPECT_EQ(dm->Liste().size(), 1u);
    dm->PreparerListe(1, 1, 0);  // AP's line
    EXPECT_EQ(dm->Liste().size(), 0u);

    // Modify: the copy read at loading must still be what is stored.
    TReductionListee fraiche;
    // The answer is a code: 0 when the stored row equals the copy, 1 when it has changed, 2 when
    // it is gone. The three are met in turn in this test.
    EXPECT_EQ(dm->InfosReductionInchangees(lue, fraiche), 0);
    TSaisieReduction m = s;
    m.montant = M("30");
    m.montantOffert = dm->MontantAReduire(802);  // 20.00 left, 30.00 with its own 10.00
    // The whole 30.00 of the line is accepted although 20.00 is left, because the modification
    // replaces its own 10.00 and does not add to it.
    EXPECT_EQ(dm->Enregistrer(1, m, lue, {}).issue, IssueReduction::Sauvee);
    EXPECT_EQ(dm->InfosReductionInchangees(lue, fraiche), 1);
    m.montant = M("5");
    m.montantOffert = dm->MontantAReduire(802);
    // The row now holds 30.00 while lue still says 10.00. The save sees the difference and stops
    // with Epuisee, where an amount past the limit would give Refusee.
    const TResultatReduction perime = dm->Enregistrer(1, m, lue, {});  // lue is the old copy
    EXPECT_EQ(perime.issue, IssueReduction::Epuisee);
    EXPECT_EQ(perime.message, "Informations de la réduction de recettes modifiées par un autre utilisateur");
    EXPECT_EQ(dm->Supprimer(r.reductionId).issue, IssueReduction::Sauvee);
    EXPECT_EQ(dm->InfosReductionInchangees(lue, fraiche), 2);
    // The setup emptied EUROS, so zero proves that the currency record goes away with its
    // reduction.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM EUROS"), 0);
}

TEST_F(Reductions, ThePrintByImputationReadsInCodeOrderTheListInServiceOrder) {
    // AP's code moves after VS's: its reference stays first.
    Sql("UPDATE SERVICES_REFERENCES SET CODE = 'ZZ' WHERE CODE = 'AP'");
    ASSERT_EQ(Creer(Sur(801, "10")).issue, IssueReduction::Sauvee);
    ASSERT_EQ(Creer(Sur(802, "10")).issue, IssueReduction::Sauvee);
    // Walks the query itself and so moves its cursor to the end. The codes are trimmed to compare
    // them without column padding.
    const auto codes = [](db::Query& q) {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next()) l << q.FieldByName(QStringLiteral("SRCODE")).AsString().trimmed();
        return l;
    };
    dm->PreparerListe(0, -1, 1);
    // The same sort argument gives two orders: the list keeps the rank of the service references,
    // so the renamed AP stays first, while the print sorts on the code and puts "VS" before "ZZ".
    EXPECT_EQ(codes(dm->tqGrilleVisu), (QStringList{"ZZ", "VS"}));
    dm->PreparerEdition(0, -1, 1);
    EXPECT_EQ(codes(dm->tqEdition), (QStringList{"VS", "ZZ"}));
}

// Attenuation accounts: 6037 (a stock variation, a domain D1 / activity A1 row of the table of
// domains, activities and accounts) and 7097 (rebates).
class SansRecette : public Reductions {
  protected:
    void SetUp() override {
        Reductions::SetUp();
        // Account 6037 gets an account and a budget line, number 9 (service 11, domain 21,
        // activity 31), so it is open. For 7097 there is a reference and nothing else: a reduction
        // on it has to open both the account and the line.
        for (const char* s : {
                 "UPDATE SERVICES_REFERENCES SET STOCK = 'O' WHERE SERVICE_REFERENCE_ID = 1",
                 "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, ATTENUATION) VALUES "
                 "(6037, '6037', 'Variation des stocks', 'R', 'O'), (7097, '7097', 'Rabais', 'R', 'O')",
                 "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (5, 6037, '0750001A')",
                 "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID) VALUES "
                 "(9, 11, 21, 31, 5)",
                 "INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION, ATTENUATION) VALUES "
                 "('D1', 'A1', '6037', 'R', 'O')",
             })
            Sql(s);
    }
    // Builds an entry without prior revenue: the revenue line and the amount offered keep their
    // defaults. -1 as domain or activity means none, which is stored as NULL.
    TSaisieReduction Attenuation(int domaine, int activite, int compteReference, const char* montant) {
        TSaisieReduction s;
        s.debiteur = QStringLiteral("durand");
        s.serviceReferenceId = 1;
        s.domaineId = domaine;
        s.activiteId = activite;
        s.compteReferenceId = compteReference;
        s.montant = M(montant);
        return s;
    }
};

TEST_F(SansRecette, TheKindsOfferTheirAttenuationLines) {
    const QStringList cles = dm->ChargerLignesAttenuation();
    // One budget line gives two keys, one for each kind: the ending O is for the stock variations
    // and N for the rebates.
    EXPECT_EQ(cles, (QStringList{"AP|D1|A1|6037|N", "AP|D1|A1|6037|O"}));
    EXPECT_TRUE(TdmReductions::LigneOfferte(cles, "AP", "D1", "A1", "6037", srVariationsStock));
    EXPECT_TRUE(TdmReductions::LigneOfferte(cles, "AP", "D1", "A1", "6037", srRabais));
    EXPECT_FALSE(TdmReductions::LigneOfferte(cles, "AP", "", "", "7067", srRabais));
}

// Stock variations follow the nomenclature's own attenuation flag: an ordinary row of the table of
// domains, activities and accounts offers nothing, even on an account reference flagged attenuation
// (which the rebates still offer).
TEST_F(SansRecette, StockVariationsTakeOnlyTheNomenclaturesAttenuationRows) {
    for (const char* s : {
             "INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION, ATTENUATION) VALUES "
             "('D2', 'A1', '7097', 'R', 'N')",
             "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (6, 7097, '0750001A')",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID) VALUES (10, 11, 22, 31, 6)",
         })
        Sql(s);
    // Domain D2 has a row, but its own flag is 'N', so it is missing here even though account
    // reference 7097 is flagged 'O'.
    EXPECT_EQ(Textes(dm->DomainesSansRecette(srVariationsStock)), QStringList{"D1 - Domaine un"});
    EXPECT_EQ(Textes(dm->ComptesSansRecette(srVariationsStock)), QStringList{"6037 - Variation des stocks"});
    EXPECT_EQ(Textes(dm->ComptesSansRecette(srRabais)), (QStringList{"6037 - Variation des stocks", "7097 - Rabais"}));
    const QStringList cles = dm->ChargerLignesAttenuation();
    EXPECT_FALSE(TdmReductions::LigneOfferte(cles, "AP", "D2", "A1", "7097", srVariationsStock));
    EXPECT_TRUE(TdmReductions::LigneOfferte(cles, "AP", "D2", "A1", "7097", srRabais));
    EXPECT_TRUE(TdmReductions::LigneOfferte(cles, "AP", "D1", "A1", "6037", srVariationsStock));
}

// Opening a line for a reduction when the service references cannot be read: the lookup leaves
// the reductions' own line in the log and the save stops, nothing written.
TEST_F(SansRecette, AnUnreadableServiceWhileOpeningTheLineIsLoggedInTheReductionsWords) {
    QStringList journal;
    state->dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail;
    });
    const std::int64_t avant = Nombre();
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("RENAME TABLE SERVICES_REFERENCES TO SERVICES_REFERENCES_CACHEE"));
    // Puts the table back when the test ends, even through an exception; otherwise the next tests
    // would find no service references. It is declared after admin and so destroyed before it,
    // while the connection still exists.
    struct Remettre {
        qor::db::Connection& connexion;
        ~Remettre() { connexion.Execute(QStringLiteral("RENAME TABLE SERVICES_REFERENCES_CACHEE TO SERVICES_REFERENCES")); }
    } remettre{*admin};
    const TResultatReduction r = dm->Enregistrer(0, Attenuation(-1, -1, 7097, "5"), TReductionListee{}, [] { return true; });
    EXPECT_NE(r.issue, IssueReduction::Sauvee);
    EXPECT_EQ(Nombre(), avant);
    EXPECT_TRUE(journal.contains(QStringLiteral(
        "I|PILVO : Erreur à la vérification de l'utilisation d'un service de recette par l'établissement|"
        "TdmReductions.AssocierServiceEtablissement")))
        << journal.join(QLatin1Char('\n')).toStdString();
    // The log function refers to the local journal, so it is removed before that list goes out of
    // scope.
    state->dm->SetLog({});
}

TEST_F(SansRecette, AnOpenLineIsUsedAndAnUnopenedOneIsAskedOnce) {
    int questions = 0;
    const TResultatReduction ouverte =
        dm->Enregistrer(0, Attenuation(21, 31, 6037, "15"), TReductionListee{}, [&] { return ++questions, true; });
    ASSERT_EQ(ouverte.issue, IssueReduction::Sauvee) << ouverte.message.toStdString();
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Entier("SELECT IMPUTATION_ID FROM ANNULS_RECETTES_SAISIES WHERE RECETTE_IMPUTATION_ID IS NULL"), 9);

    // Rebates on 7097, a line not opened: No writes nothing (no account, no line) and keeps the dialog.
    const TResultatReduction non =
        dm->Enregistrer(0, Attenuation(-1, -1, 7097, "5"), TReductionListee{}, [&] { return ++questions, false; });
    EXPECT_EQ(non.issue, IssueReduction::Refusee);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Nombre(), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES WHERE COMPTE_REFERENCE_ID = 7097"), 0);
    // Yes opens the account and the line and saves on it.
    questions = 0;
    const TResultatReduction oui =
        dm->Enregistrer(0, Attenuation(-1, -1, 7097, "5"), TReductionListee{}, [&] { return ++questions, true; });
    ASSERT_EQ(oui.issue, IssueReduction::Sauvee) << oui.message.toStdString();
    EXPECT_EQ(questions, 1);
    // The new line must hang on service 11, the establishment's service for reference 1, and the
    // reduction must name that very line.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                     "JOIN ANNULS_RECETTES_SAISIES A ON A.IMPUTATION_ID = I.IMPUTATION_ID "
                     "WHERE C.COMPTE_REFERENCE_ID = 7097 AND I.SERVICE_ID = 11 AND I.DOMAINE_ID IS NULL"),
              1);
}

// A line opened for a reduction moves no counter: it stays while a reduction is on it, whatever
// deletion cleans the unused lines, and goes with its last reduction.
TEST_F(SansRecette, ALineOpenedForAReductionStaysWhileAReductionIsOnIt) {
    const TResultatReduction a = dm->Enregistrer(0, Attenuation(-1, -1, 7097, "5"), TReductionListee{}, [] { return true; });
    const TResultatReduction b = dm->Enregistrer(0, Attenuation(-1, -1, 7097, "6"), TReductionListee{}, [] { return true; });
    ASSERT_EQ(a.issue, IssueReduction::Sauvee);
    ASSERT_EQ(b.issue, IssueReduction::Sauvee);
    const auto ligne = [] {
        return Entier("SELECT COUNT(*) FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                      "WHERE C.COMPTE_REFERENCE_ID = 7097");
    };
    // Two reductions but a single line: the second save found the line opened by the first.
    ASSERT_EQ(ligne(), 1);
    ASSERT_EQ(dm->Supprimer(a.reductionId).issue, IssueReduction::Sauvee);
    EXPECT_EQ(ligne(), 1);  // b is still on it
    dm->PreparerListe(0, -1, 0);
    ASSERT_EQ(dm->Liste().size(), 1u);  // b still listed, on its line
    EXPECT_EQ(dm->Liste()[0].id, b.reductionId);
    ASSERT_EQ(dm->Supprimer(b.reductionId).issue, IssueReduction::Sauvee);
    EXPECT_EQ(ligne(), 0);
}

TEST_F(SansRecette, ALineAnotherUserOpenedMeanwhileIsTheOneUsed) {
    qor::testing::ProgramState autre;
    int ligneAutre = -1;
    const TResultatReduction r = dm->Enregistrer(0, Attenuation(-1, -1, 7097, "5"), TReductionListee{}, [&] {
        // While the question is asked, the other workstation opens the very same line and commits.
        TdmReductions dmAutre(*autre.dm, autre.Context(), TRestrictionsUtilisateur{});
        // The other user works on his own connection, and the line must be committed before the
        // answer is given, or the first save could not see it.
        autre.dm->StartTrans(true);
        ligneAutre = dmAutre.CreerImputation(1, -1, 7097, -1);
        autre.dm->CommitTrans();
        return true;
    });
    ASSERT_EQ(r.issue, IssueReduction::Sauvee) << r.message.toStdString();
    // The save looks for the line again after the answer and takes the one it finds. Creating it
    // blindly would leave two lines for one account.
    EXPECT_EQ(Entier("SELECT IMPUTATION_ID FROM ANNULS_RECETTES_SAISIES"), ligneAutre);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                     "WHERE C.COMPTE_REFERENCE_ID = 7097"),
              1);
}

// The user answers the question on an unopened line with no transaction open: no lock and no snapshot
// wait on his answer, and the save that follows still finds or opens the line under its own locks.
TEST_F(SansRecette, TheOpeningQuestionWaitsOutsideAnyTransaction) {
    // Starts as true so that the test also fails if the question is never asked.
    bool ouverteALaQuestion = true;
    const TResultatReduction r = dm->Enregistrer(0, Attenuation(-1, -1, 7097, "5"), TReductionListee{}, [&] {
        ouverteALaQuestion = state->dm->InTransaction();
        return true;
    });
    ASSERT_EQ(r.issue, IssueReduction::Sauvee) << r.message.toStdString();
    EXPECT_FALSE(ouverteALaQuestion);
    EXPECT_FALSE(state->dm->InTransaction());
    // Another line not open yet (the same account under a domain): asked again outside any
    // transaction, No leaves nothing written and no transaction behind.
    int questions = 0;
    const std::int64_t avant = Nombre();
    const TResultatReduction non = dm->Enregistrer(0, Attenuation(21, -1, 7097, "6"), TReductionListee{}, [&] {
        ++questions;
        ouverteALaQuestion = state->dm->InTransaction();
        return false;
    });
    EXPECT_EQ(non.issue, IssueReduction::Refusee);
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(ouverteALaQuestion);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(Nombre(), avant);
    ExpectBooksBalancedFromLines();
}

TEST_F(Reductions, TwoUsersReducingOneLineNeverPassItsAmount) {
    qor::testing::ProgramState autre;
    TdmReductions dmAutre(*autre.dm, autre.Context(), TRestrictionsUtilisateur{});
    // Built before the first user's save, so it carries an offer of 120.00 that will be outdated
    // when the second save gets the line.
    const TSaisieReduction offerteAutre = Sur(801, "100");  // both were offered 120.00

    // The first user's save holds the line; the second one's waits for it, then finds the amount changed.
    state->dm->StartTrans(true);
    // AjouterReduction is called directly here, so the row lock is taken by hand first. It lasts
    // until the commit and is what the second save runs into.
    ASSERT_TRUE(db::Exists(state->dm->MyConnection(),
                           "SELECT 1 FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = 801 FOR UPDATE"));
    dm->AjouterReduction(Sur(801, "100"), 1);
    TResultatReduction second;
    std::thread t([&] { second = dmAutre.Enregistrer(0, offerteAutre, TReductionListee{}, {}); });
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // The commit must wait until the other connection is really blocked, otherwise the two saves
    // could simply follow each other and prove nothing. EXPECT is used because an ASSERT would
    // leave the function with the thread still joinable, which ends the program.
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, autre.dm->MyConnection().ConnectionId(),
                                             QStringLiteral("SELECT RECETTE_IMPUTATION_ID FROM RECETTES_IMPUTATIONS%")));
    // Commit before join: the thread is waiting for this lock, and joining first would hold both
    // until the lock wait times out.
    state->dm->CommitTrans();
    t.join();
    EXPECT_EQ(second.issue, IssueReduction::Refusee);
    // The second save finds 120 - 100 = 20.00 where 120.00 was offered and is refused, so the two
    // requests of 100 never add up to 200 on the line.
    EXPECT_EQ(second.message, textes::MontantModifie());
    EXPECT_EQ(Nombre(), 1);
    EXPECT_EQ(dm->MontantAReduire(801), M("20"));
}

}  // namespace

namespace {

// The reductions' table unreadable: the fresh copy, the slip check and the modification's locking
// read each leave their own line in the log; the modification then stops with its refusal.
TEST_F(Reductions, UnreadableReductionsAreLoggedWithTheirOwnTexts) {
    ASSERT_EQ(Creer(Sur(801, "10")).issue, IssueReduction::Sauvee);
    const std::int64_t id = Entier("SELECT ANNUL_RECETTE_SAISIE_ID FROM ANNULS_RECETTES_SAISIES");
    TReductionListee lue;
    TReductionListee fraiche;
    lue.id = id;
    // The copy holds nothing but an id, so it differs from the stored row and the answer is 1. The
    // call is made for its other effect: it fills fraiche with the current values, used for the
    // modification below.
    ASSERT_EQ(dm->InfosReductionInchangees(lue, fraiche), 1);
    // Prepared while the table still exists, since it reads the amount left on the line.
    const TSaisieReduction modifiee = Sur(801, "5");
    QStringList journal;
    state->dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail;
    });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("RENAME TABLE ANNULS_RECETTES_SAISIES TO ANNULS_RECETTES_SAISIES_CACHEE"));
    struct Remettre {
        qor::db::Connection& connexion;
        ~Remettre() {
            connexion.Execute(QStringLiteral("RENAME TABLE ANNULS_RECETTES_SAISIES_CACHEE TO ANNULS_RECETTES_SAISIES"));
        }
    } remettre{*admin};
    EXPECT_ANY_THROW(dm->InfosReductionInchangees(lue, fraiche));
    EXPECT_ANY_THROW(dm->FaitPartieBordereau(id));
    try {
        dm->ModifierReduction(id, modifiee, fraiche);
        ADD_FAILURE() << "the modification went on";
    } catch (const EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Mise à jour de la BD impossible"));
    }
    // Level, text and detail are compared to the letter. The first detail names
    // InfosReductionCouranteInchangees, which is not the name of the method called here, so
    // renaming the method must not change the log.
    const QStringList attendu{
        QStringLiteral("I|PILVO : Erreur à la lecture des infos d'une réduction de recette|"
                       "TdmReductions.InfosReductionCouranteInchangees"),
        QStringLiteral("I|PILVO : Erreur à la vérification de la validation d'une réduction dans un bordereau|"
                       "TdmReductions.FaitPartieBordereau"),
        QStringLiteral("I|PILVO : Erreur à la vérification des informations du la réduction de recettes|"
                       "TdmReductions.ModifierReduction")};
    for (const QString& ligne : attendu) EXPECT_TRUE(journal.contains(ligne)) << journal.join(QLatin1Char('\n')).toStdString();
    state->dm->SetLog({});
}

}  // namespace
