// The reference data module against the base: sharing of the module, the lists and their selections,
// the create / change / delete rules with the refusals of used elements and of malformed codes, the
// clean-up of the users' restrictions, the limit of seven purchase procedures under two users, and
// the printed lists.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "db/testing/printers.h"
#include "framework/data_module.h"
#include "framework/transaction_guard.h"
#include "framework/report_heading.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/references/reference_checks.h"
#include "pilvo/references/reference_reports.h"
#include "pilvo/references/references.h"
#include "pilvo/testing/gui_application.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"

using namespace qor::pilvo::references;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// A connection of its own, as another workstation would write the fixture's rows.
db::Connection& base() {
    // Reads through this connection see committed rows, which is how the tests below tell work
    // still in a transaction from work that was kept.
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

int compte(const QString& sql) { return static_cast<int>(db::ScalarInteger(base(), sql)); }

// 0750001A has an initial budget; its services AP (predefined, used by a budget line), G1 (predefined)
// and SX (its own); domains 0 (predefined), AB (predefined), SCI (used), LIBRE; activities 0ABCD
// (predefined, reserve and section), 13FSE (predefined State), 0CAP- (predefined), 0VOY (used), 2REG;
// procedures MAPA (predefined, in a nomenclature entry) and AO; accounts 6068 (opened, used), 6064,
// 7067 (revenue), 2183 (capital).
class References : public ::testing::Test {
  protected:
    // The application object is made once for the suite because Qt allows a single one in a
    // process and needs it before fonts can be used.
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_references");  // fonts of the printed lists
        SeedEstablishments();
    }

    void SetUp() override {
        auto& c = base();
        // The tables refer to one another, so they are emptied with the checks off. The setting
        // lasts for the session, which the tests share, so it is restored before the inserts.
        c.Execute("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"IMPUTATIONS", "COMPTES", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES",
                              "NOMENCLATURES_MARCHES", "PROCEDURES_ACHATS", "RUBRIQUES_MARCHES", "PROFILS_POUR_SERVICES",
                              "PROFILS_POUR_DOMAINES", "PROFILS_POUR_ACTIVITES", "OPERATIONS_BI", "OPERATIONS",
                              "COMPTES_REFERENCES"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Users below 101 are not this fixture's and are left alone; the restriction tests create
        // theirs from 101 upwards.
        c.Execute("DELETE FROM ACCEDE WHERE UTILISATEUR_ID >= 101");
        c.Execute("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID >= 101");
        c.Execute("SET FOREIGN_KEY_CHECKS = 1");
        // These two rows are the initial budget. Whether revenue accounts are listed depends on
        // the second one, which a test deletes.
        c.Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (1, '0750001A', 'I')");
        c.Execute("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (1, 'E')");
        // The five accounts cover the selections: 6064 and 6068 are plain expenditure, 7067 is
        // revenue, 2183 is expenditure in capital, and 7588 has no use set, which is shown as both
        // revenue and expenditure.
        c.Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, "
                  "OPERATION_EN_CAPITAL, ATTENUATION) VALUES (6068, '6068', 'Autres fournitures', 'D', 'N', 'N'), "
                  "(6064, '6064', 'Fournitures administratives', 'D', 'N', 'O'), "
                  "(7067, '7067', 'Droits scolaires', 'R', 'N', 'N'), (2183, '2183', 'Matériel', 'D', 'O', 'N'), "
                  "(7588, '7588', 'Produits divers', NULL, 'N', 'N')");
        // Just 6068 is opened by the establishment, as account 1; this row is what makes it a used
        // account.
        c.Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A')");
        // Two general and two special services. G1 and S1 are predefined and short, so a code such
        // as G12 or S12 extends them.
        c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                  "PREDEFINI, STOCK) VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 'O', 'N'), "
                  "(2, '0750001A', 'G1', 'Général un', 'G', 'O', 'N'), (3, '0750001A', 'SX', 'Spécial', 'S', 'N', 'O'), "
                  "(4, '0750001A', 'S1', 'Spécial prédéfini', 'S', 'O', 'N')");
        // The budget line does not name service AP directly but through this row: reference 1,
        // service 11.
        c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D')");
        c.Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI) VALUES "
                  "(1, '0750001A', '0', 'Domaine général', 'O'), (2, '0750001A', 'AB', 'Prédéfini AB', 'O'), "
                  "(3, '0750001A', 'SCI', 'Sciences', 'N'), (4, '0750001A', 'LIBRE', 'Libre', 'N')");
        // The first character of the code gives the origin: 0 for the establishment, 1 for the
        // State, 2 for the local authorities. 0ABCD carries the reserve, section and use that its
        // subdivisions are expected to take or report.
        c.Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, SUBDIVISION, PREDEFINI, "
                  "UTILISATION, RESERVE, SECTION) VALUES (1, '0750001A', '0ABCD', 'Racine', 'N', 'O', 'A', 'O', 'F'), "
                  "(2, '0750001A', '13FSE', 'Fonds social', 'N', 'O', NULL, 'N', 'F'), "
                  "(3, '0750001A', '0CAP-', 'Capital', 'N', 'O', NULL, NULL, NULL), "
                  "(4, '0750001A', '0VOY', 'Voyages', 'N', 'N', NULL, NULL, NULL), "
                  "(5, '0750001A', '2REG', 'Région', 'N', 'N', NULL, NULL, NULL)");
        // This single budget line makes service AP, domain SCI, activity 0VOY and account 6068
        // used, so the refusals of deletion rest on it.
        c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID) "
                  "VALUES (1, 11, 3, 4, 1)");
        c.Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, "
                  "PREDEFINI) VALUES (1, '0750001A', 'MAPA', 'Procédure adaptée', 'O'), "
                  "(2, '0750001A', 'AO', 'Appel d''offres', 'N')");
        c.Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) "
                  "VALUES (1, '0750001A', 'FOUR1', 'Fournitures', 'F')");
        c.Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                  "PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 1, 1)");
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmReferences>(*state->dm, state->Context());
    }

    void TearDown() override {
        dm.reset();
        state.reset();
    }

    // Reads the column from the first row to the last and leaves the cursor at the end. With
    // affichage set it takes the text shown to the user, otherwise the stored value.
    std::vector<QString> colonne(db::Query& q, const QString& nom, bool affichage = false) {
        std::vector<QString> out;
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(affichage ? q.FieldByName(nom).DisplayText() : q.FieldByName(nom).AsString());
        return out;
    }

    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmReferences> dm;
};

using Codes = std::vector<QString>;

}  // namespace

TEST_F(References, TheWindowsShareOneModuleUntilTheLastLetsGo) {
    const SessionContext s = state->Context();
    auto a = TdmReferences::Acquerir(*state->dm, s);
    auto b = TdmReferences::Acquerir(*state->dm, s);
    EXPECT_EQ(a.get(), b.get());
    // The count covers holders obtained through Acquerir; the fixture's dm, built directly, is not
    // among them. That is why it can come back to 0 below while dm still exists.
    EXPECT_EQ(TdmReferences::Utilisateurs(), 2);
    TdmReferences* premier = a.get();
    a.reset();
    EXPECT_EQ(TdmReferences::Utilisateurs(), 1);
    b.reset();
    EXPECT_EQ(TdmReferences::Utilisateurs(), 0);
    auto c = TdmReferences::Acquerir(*state->dm, s);
    EXPECT_EQ(TdmReferences::Utilisateurs(), 1);
    // Another establishment never shares the first one's module.
    auto d = TdmReferences::Acquerir(*state->dm, SessionContext::ForEstablishment("0750002B", "0750001A", 1));
    // Both modules are held at once here, so neither replaced the other.
    EXPECT_EQ(d->Etablissement(), QStringLiteral("0750002B"));
    EXPECT_EQ(c->Etablissement(), QStringLiteral("0750001A"));
    (void)premier;
}

TEST_F(References, AccountSelectionsAndTheirTexts) {
    // Selection 0 is the whole list, 1 expenditure outside capital, 2 revenue, 3 capital. 7588,
    // with no use set, appears in the whole list alone.
    const struct {
        int selection;
        Codes numeros;
    } cas[] = {{0, {"2183", "6064", "6068", "7067", "7588"}}, {1, {"6064", "6068"}}, {2, {"7067"}}, {3, {"2183"}}};
    for (const auto& c : cas) {
        dm->OuvrirComptes(c.selection);
        EXPECT_EQ(colonne(dm->QueryComptes, "NUMERO"), c.numeros) << c.selection;
    }
    dm->OuvrirComptes(0);
    // The values follow the order of the account numbers, so the last text is that of 7588, whose
    // NULL use is shown as both.
    EXPECT_EQ(colonne(dm->QueryComptes, "UTILISATION", true),
              (Codes{"Dépenses", "Dépenses", "Dépenses", "Recettes", "Recettes et dépenses"}));
    EXPECT_EQ(colonne(dm->QueryComptes, "ATTENUATION", true), (Codes{"Non", "Oui", "Non", "Non", "Non"}));
    // The account the establishment opened carries its id; the others -1.
    EXPECT_EQ(colonne(dm->QueryComptes, "COMPTE_ID"), (Codes{"-1", "-1", "1", "-1", "-1"}));

    // Without an initial budget no revenue account is listed.
    base().Execute("DELETE FROM OPERATIONS_BI");
    // The list is opened again because the budget was deleted through another connection; the rows
    // already read would not show it.
    dm->OuvrirComptes(2);
    EXPECT_TRUE(dm->QueryComptes.IsEmpty());
    dm->OuvrirComptes(0);
    // 7067 is gone but 7588 stays: an account without a set use is not treated as a revenue
    // account.
    EXPECT_EQ(colonne(dm->QueryComptes, "NUMERO"), (Codes{"2183", "6064", "6068", "7588"}));
}

TEST_F(References, ServiceAndActivitySelections) {
    // One number drives both lists. For activities, type n keeps the codes starting with n - 1, so
    // type 2 gives 13FSE. Services have two kinds, general and special, which leaves nothing for
    // type 3.
    const struct {
        int type;
        Codes services, activites;
    } cas[] = {{0, {"AP", "G1", "S1", "SX"}, {"0ABCD", "0CAP-", "0VOY", "13FSE", "2REG"}},
               {1, {"AP", "G1"}, {"0ABCD", "0CAP-", "0VOY"}},
               {2, {"S1", "SX"}, {"13FSE"}},
               {3, {}, {"2REG"}}};
    for (const auto& c : cas) {
        dm->OuvrirServicesRef(c.type);
        EXPECT_EQ(colonne(dm->QueryServicesRef, "CODE"), c.services) << c.type;
        dm->OuvrirActivites(c.type);
        EXPECT_EQ(colonne(dm->QueryActivites, "CODE"), c.activites) << c.type;
    }
    dm->OuvrirActivites(0);
    // The text comes from the code's first character: three codes in 0, one in 1 and one in 2, in
    // code order.
    EXPECT_EQ(colonne(dm->QueryActivites, "TYPE_CODE", true),
              (Codes{"Etablissement", "Etablissement", "Etablissement", "Etat", "Collectivités territoriales"}));
    dm->OuvrirServicesRef(0);
    EXPECT_EQ(colonne(dm->QueryServicesRef, "TYPE_SERVICE", true), (Codes{"Général", "Général", "Spécial", "Spécial"}));
}

// Each delete of a used element is refused inside its transaction and removes nothing; the unused
// one goes.
TEST_F(References, DeletesRefusedWhileUsed) {
    // A case passes if the refusal is as expected and the row count is too: a delete that raised
    // an error yet removed the row, or removed nothing without saying so, would be caught.
    struct Cas {
        const char* quoi;
        std::function<void()> supprimer;
        QString reste;  // the row's count afterwards
        int attendu;
        bool refuse;
    };
    // The cases go in pairs, a used element and an unused one of the same kind, and run in turn on
    // the same data. Each deletes a different row, so none depends on the one before.
    const Cas cas[] = {
        {"account opened by the establishment", [&] { dm->SupprimeCompte(6068); },
         "SELECT COUNT(*) FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID = 6068", 1, true},
        {"account nobody opened", [&] { dm->SupprimeCompte(6064); },
         "SELECT COUNT(*) FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID = 6064", 0, false},
        {"service of a budget line", [&] { dm->SupprimeServiceRef(1); },
         "SELECT COUNT(*) FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 1", 1, true},
        {"unused service", [&] { dm->SupprimeServiceRef(3); },
         "SELECT COUNT(*) FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = 3", 0, false},
        {"domain of a budget line", [&] { dm->SupprimeDomaine(3); },
         "SELECT COUNT(*) FROM DOMAINES WHERE DOMAINE_ID = 3", 1, true},
        {"unused domain", [&] { dm->SupprimeDomaine(4); }, "SELECT COUNT(*) FROM DOMAINES WHERE DOMAINE_ID = 4", 0, false},
        {"activity of a budget line", [&] { dm->SupprimeActivite(4); },
         "SELECT COUNT(*) FROM ACTIVITES WHERE ACTIVITE_ID = 4", 1, true},
        {"unused activity", [&] { dm->SupprimeActivite(5); }, "SELECT COUNT(*) FROM ACTIVITES WHERE ACTIVITE_ID = 5", 0,
         false},
        {"procedure of a nomenclature entry", [&] { dm->SupprimeProcAchat(1); },
         "SELECT COUNT(*) FROM PROCEDURES_ACHATS WHERE PROCEDURE_ACHAT_ID = 1", 1, true},
        {"unused procedure", [&] { dm->SupprimeProcAchat(2); },
         "SELECT COUNT(*) FROM PROCEDURES_ACHATS WHERE PROCEDURE_ACHAT_ID = 2", 0, false},
    };
    for (const Cas& c : cas) {
        bool refuse = false;
        try {
            // Each delete has its own transaction, so a refusal in one case does not undo or block
            // the next.
            dm->EnTransaction([&] {
                c.supprimer();
                return true;
            });
        } catch (const EReferenceUtilisee&) {
            // A refusal may come from the module's own check or from the server's foreign key;
            // both count as refused here.
            refuse = true;
        } catch (const db::DbError&) {
            refuse = true;
        }
        EXPECT_EQ(refuse, c.refuse) << c.quoi;
        EXPECT_EQ(compte(c.reste), c.attendu) << c.quoi;
    }
    // The predefined procedure stays even though nothing refused it: it is not the users' to delete.
    dm->EnTransaction([&] {
        // Nothing is thrown for a predefined domain, so the caller learns nothing from the call
        // itself: the row left in the table is the proof.
        dm->SupprimeDomaine(2);
        return true;
    });
    EXPECT_EQ(compte("SELECT COUNT(*) FROM DOMAINES WHERE DOMAINE_ID = 2"), 1);
}

TEST_F(References, UseReadsFollowTheBudgetLines) {
    // Service 1 is found used by way of its opened service 11, which the budget line names.
    // Service 2 has no opened service at all.
    EXPECT_TRUE(dm->UtiliseServiceRef(1));
    EXPECT_FALSE(dm->UtiliseServiceRef(2));
    // Id 0 names no service, and the answer is a plain false, not an error.
    EXPECT_FALSE(dm->UtiliseServiceRef(0));
    EXPECT_TRUE(dm->UtiliseDomaine(3));
    EXPECT_FALSE(dm->UtiliseDomaine(4));
    EXPECT_TRUE(dm->UtiliseActivite(4));
    // Procedures are not on budget lines; what makes this one used is the nomenclature entry that
    // refers to it.
    EXPECT_TRUE(dm->UtiliseProcAchat(1));
    EXPECT_FALSE(dm->UtiliseProcAchat(2));
    // The account counts as used once the establishment has opened it; 6064 exists as a reference
    // without having been opened.
    EXPECT_TRUE(dm->UtiliseCompte(6068));
    EXPECT_FALSE(dm->UtiliseCompte(6064));
}

// A used account keeps its label, use and capital flag; its reduction flag may still change.
TEST_F(References, UsedAccountOnlyChangesItsReductionFlag) {
    // Use, capital flag and reduction flag are passed as stored (D, N, N), so the new label alone
    // causes the refusal.
    EXPECT_THROW(dm->EnTransaction([&] {
        dm->EditeCompte(6068);  // as its dialog opens
        dm->ModifieCompte(6068, QStringLiteral("Nouveau libellé"), 'D', 'N', 'N');
        return true;
    }),
                 EReferenceUtilisee);
    EXPECT_EQ(db::ScalarString(base(), "SELECT LIBELLE FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID = 6068"),
              QStringLiteral("Autres fournitures"));
    dm->EnTransaction([&] {
        dm->EditeCompte(6068);  // as its dialog opens
        // The mirror of the case above: the label, use and capital flag are the stored ones, and
        // just the reduction flag goes from N to O.
        dm->ModifieCompte(6068, QStringLiteral("Autres fournitures"), 'D', 'N', 'O');
        return true;
    });
    EXPECT_EQ(dm->SelectCompte(6068).attenuation, QLatin1Char('O'));
    // An unknown id is not an error: the result says that the account does not exist, and its
    // flags are blanks, so a caller must look at existe before using them.
    const TCompteLu absent = dm->SelectCompte(999);
    EXPECT_FALSE(absent.existe);
    EXPECT_EQ(absent.utilisation, QLatin1Char(' '));
    EXPECT_EQ(absent.capital, QLatin1Char(' '));
}

// A code another element of the establishment has is refused by the server at the insert, and the
// transaction keeps nothing.
TEST_F(References, DuplicateCodesRefusedByTheBase) {
    // Each creation takes a fresh id from NouvelId, so the code is the sole thing that can clash.
    const struct {
        const char* quoi;
        std::function<void()> creer;
    } cas[] = {
        {"domain", [&] { dm->CreerDomaine(dm->NouvelId(), QStringLiteral("SCI"), QStringLiteral("Autre"), "N"); }},
        {"activity", [&] { dm->CreerActivite(dm->NouvelId(), QStringLiteral("0VOY"), QStringLiteral("Autre"), "N", "N", ""); }},
        {"procedure", [&] { dm->CreerProcAchat(dm->NouvelId(), QStringLiteral("AO"), QStringLiteral("Autre"), "N"); }},
        {"account", [&] { dm->InsereCompte(dm->NouvelId(), QStringLiteral("6068"), QStringLiteral("Autre"), 'D', 'N', 'N'); }},
    };
    for (const auto& c : cas) {
        // The exact exception matters: it shows that the unique key of the table stopped the
        // insert, whereas the services below are stopped by the module with another type.
        EXPECT_THROW(dm->EnTransaction([&] {
            c.creer();
            return true;
        }),
                     db::DbDuplicateKey)
            << c.quoi;
    }
    // The services' table is shared with the general accounts: the module keeps their codes unique.
    EXPECT_THROW(dm->EnTransaction([&] {
        dm->InsereServiceRef(dm->NouvelId(), QStringLiteral("SX"), "N", "S", QStringLiteral("Autre"), "N");
        return true;
    }),
                 EReferenceExistante);
    EXPECT_THROW(dm->EnTransaction([&] {
        dm->EditeServiceRef(3);  // as its dialog opens
        // A change of code is checked like a creation: G1 belongs to service 2, so service 3
        // cannot take it.
        dm->ModifieServiceRef(3, QStringLiteral("G1"), QStringLiteral("Spécial"));
        return true;
    }),
                 EReferenceExistante);
    dm->EnTransaction([&] {
        dm->EditeServiceRef(3);  // as its dialog opens
        // The service's own row must be left out of the search for duplicates, otherwise changing
        // a label while keeping the code would be impossible.
        dm->ModifieServiceRef(3, QStringLiteral("SX"), QStringLiteral("Spécial renommé"));  // its own code
        return true;
    });
    EXPECT_EQ(compte("SELECT COUNT(*) FROM SERVICES_REFERENCES WHERE LIBELLE = 'Autre'"), 0);
    // Counts cannot be negative, so a sum of 0 means that none of the three tables kept a row.
    EXPECT_EQ(compte("SELECT COUNT(*) FROM DOMAINES WHERE LIBELLE = 'Autre'") +
                  compte("SELECT COUNT(*) FROM ACTIVITES WHERE LIBELLE = 'Autre'") +
                  compte("SELECT COUNT(*) FROM PROCEDURES_ACHATS WHERE LIBELLE = 'Autre'"),
              0);
}

// The creations other windows make on the fly: inside the caller's transaction they join it (the
// caller's rollback undoes them, a refused code undoes only itself and leaves the transaction open);
// alone they commit on their own.
TEST_F(References, CreationsOnTheFlyJoinTheCallersTransaction) {
    // Three ways to create on the fly, each given a code by the test. The subdivision puts the
    // code after its root, so 0X1 becomes 0ABCD0X1 and does not clash with the plain activity.
    const struct {
        const char* quoi;
        std::function<std::int64_t(const QString& code)> creer;
        const char* table;
    } cas[] = {
        {"domain", [&](const QString& code) { return dm->AjouterDomaine(code, QStringLiteral("A la volée")); },
         "DOMAINES"},
        {"activity", [&](const QString& code) { return dm->AjouterActivite(code, QStringLiteral("A la volée"), "N", ""); },
         "ACTIVITES"},
        {"subdivision",
         [&](const QString& code) { return dm->AjouterActivite(QStringLiteral("0ABCD") + code, QStringLiteral("A la volée"), "O", "A"); },
         "ACTIVITES"},
    };
    for (const auto& c : cas) {
        // Counts by the label the creations share, through the other connection, so a row still
        // inside the caller's transaction is not counted.
        const auto nb = [&] {
            return compte(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LIBELLE = 'A la volée'").arg(QString::fromLatin1(c.table)));
        };
        {
            // The block is the caller's transaction. Nothing commits the guard, so leaving the
            // block undoes everything done in it.
            TransactionGuard appelant(*state->dm);
            // Stands for work the caller has already done. It shares the transaction with the
            // creation, and the check after the block verifies that both were undone together.
            db::Run(state->dm->MyConnection(), QStringLiteral("UPDATE PROCEDURES_ACHATS SET LIBELLE = 'Changé' WHERE PROCEDURE_ACHAT_ID = 2"));
            EXPECT_GT(c.creer(QStringLiteral("0X1")), 0) << c.quoi;
            EXPECT_TRUE(state->dm->InTransaction()) << c.quoi;
            EXPECT_EQ(nb(), 0) << c.quoi;  // not committed
            // The same code again fails at the insert. The next line checks that the caller can
            // still go on: the refusal must not have closed a transaction it did not open.
            EXPECT_THROW(c.creer(QStringLiteral("0X1")), db::DbDuplicateKey) << c.quoi;
            EXPECT_TRUE(state->dm->InTransaction()) << c.quoi;
        }  // the caller rolls back
        EXPECT_EQ(nb(), 0) << c.quoi;
        EXPECT_EQ(compte("SELECT COUNT(*) FROM PROCEDURES_ACHATS WHERE LIBELLE = 'Changé'"), 0) << c.quoi;
        // No transaction is open now, so the creation has to start and commit its own; the other
        // connection sees the row at once.
        const std::int64_t id = c.creer(QStringLiteral("0X2"));
        EXPECT_FALSE(state->dm->InTransaction()) << c.quoi;
        EXPECT_EQ(nb(), 1) << c.quoi;
        // Activity and subdivision write to the same table with the same label, so the row must go
        // before the next case expects a count of 0.
        db::Run(base(), QStringLiteral("DELETE FROM %1 WHERE LIBELLE = 'A la volée'").arg(QString::fromLatin1(c.table)));
        EXPECT_GT(id, 0);
    }
}

TEST_F(References, SubdivisionTakesItsRootsReserveAndSection) {
    dm->EnTransaction([&] {
        // 0ABCDX extends 0ABCD, whose reserve O and section F are expected on the new row although
        // they are not passed. The subdivision flag is given in lower case and must be stored as a
        // capital.
        dm->CreerActivite(500, QStringLiteral("0ABCDX"), QStringLiteral("Subdivision"), "o", "N", "A");
        dm->CreerActivite(501, QStringLiteral("0NEW"), QStringLiteral("Nouvelle"), "N", "N", "");
        return true;
    });
    // The order by id puts the subdivision 500 on the first row and the plain activity 501 on the
    // second. Field 0 is the id, so the checks start at field 1.
    auto q = db::OpenStatement(base(), "SELECT ACTIVITE_ID, SUBDIVISION, RESERVE, SECTION, UTILISATION FROM ACTIVITES "
                                       "WHERE ACTIVITE_ID IN (500, 501) ORDER BY ACTIVITE_ID");
    EXPECT_EQ(q->Fields(1).AsString(), QStringLiteral("O"));
    EXPECT_EQ(q->Fields(2).AsString(), QStringLiteral("O"));
    EXPECT_EQ(q->Fields(3).AsString(), QStringLiteral("F"));
    EXPECT_EQ(q->Fields(4).AsString(), QStringLiteral("A"));
    q->Next();
    // An activity created by the user is reserved to nothing: the budget-line picker offers it at once
    // (with an empty reservation the picker asked the authorised-couples table, which knows no new
    // activity, and refused the line just created).
    EXPECT_EQ(q->Fields(2).AsString(), QStringLiteral("N"));
    // The use was passed as an empty string and is stored as NULL, the same as an activity for
    // which none was chosen.
    EXPECT_TRUE(q->Fields(4).IsNull());
    dm->EnTransaction([&] {
        dm->CreerDomaine(502, QStringLiteral("ZNEW"), QStringLiteral("Nouveau"), "N");
        return true;
    });
    EXPECT_EQ(db::ScalarString(base(), "SELECT RESERVE FROM DOMAINES WHERE DOMAINE_ID = 502"), QStringLiteral("N"));
    QString utilisation;
    // A root is a shorter activity code that the given code begins with. 0ABC is itself shorter
    // than 0ABCD and has none; 0ABCDZZ begins with it, and the root's use A is handed back through
    // the second argument.
    EXPECT_FALSE(dm->GetActiviteRacine(QStringLiteral("0ABC"), utilisation));
    EXPECT_TRUE(dm->GetActiviteRacine(QStringLiteral("0ABCDZZ"), utilisation));
    EXPECT_EQ(utilisation, QStringLiteral("A"));
}

// ---- the dialogs' checks ----

TEST_F(References, DomainChecks) {
    using M = ModeSaisie;
    // codeRecu and libelleRecu are what the dialog opened with, code and libelle what the user
    // confirms. In a modification the check compares the two pairs, so an unchanged code or label
    // is not reported as already taken.
    const struct {
        const char* quoi;
        M mode;
        std::int64_t id;
        QString codeRecu, libelleRecu, code, libelle;
        // The complete list of messages is expected, in order, so a superfluous refusal fails a
        // case as surely as a missing one. An empty list means accepted.
        std::vector<QString> messages;
    } cas[] = {
        {"new domain", M::Creation, -1, "", "", "LANG", "Langues", {}},
        {"code 0", M::Creation, -1, "", "", "0", "Zéro", {"Création du domaine 0 non autorisée."}},
        {"code 0 in modification", M::Modification, 4, "LIBRE", "Libre", "0", "Libre",
         {"Création du domaine 0 non autorisée."}},
        {"existing code", M::Creation, -1, "", "", "SCI", "Autre", {"Le code que vous avez saisi est déjà existant"}},
        {"extends a predefined code", M::Creation, -1, "", "", "ABC", "Autre",
         {"La racine du code que vous avez saisi est déjà existante"}},
        {"existing label, other case", M::Creation, -1, "", "", "NEUF", "SCIENCES",
         {"Le libellé que vous avez saisi est déjà existant"}},
        {"label unchanged, code unchanged", M::Modification, 4, "LIBRE", "Libre", "LIBRE", "Libre", {}},
        {"only the label's case changed", M::Modification, 4, "LIBRE", "Libre", "LIBRE", "LIBRE",
         {"Le libellé que vous avez saisi est déjà existant"}},
        {"accented letter and asterisk", M::Creation, -1, "", "", "ÉTÉ*", "Eté", {"Les caractères suivants ne sont pas autorisés : ÉÉ*"}},
        {"ampersand shown doubled", M::Creation, -1, "", "", "A&B", "Et", {"Les caractères suivants ne sont pas autorisés : &&"}},
        {"existing code with a bad character", M::Creation, -1, "", "", "SCI", "Sciences",
         {"Le code que vous avez saisi est déjà existant"}},
    };
    for (const auto& c : cas) {
        std::vector<QString> messages;
        // For characters that are not allowed, the message repeats each occurrence: ÉTÉ* gives
        // ÉÉ*. The ampersand is written twice.
        for (const Refus& r : ControleDomaine(*dm, c.mode, c.id, c.codeRecu, c.libelleRecu, c.code, c.libelle))
            messages.push_back(r.message);
        EXPECT_EQ(messages, c.messages) << c.quoi;
    }
    // The label refusal puts the focus on the label.
    const auto refus = ControleDomaine(*dm, M::Creation, -1, "", "", "NEUF", "sciences");
    // Asserted first because the next line reads the element; with no refusal there would be none
    // to read.
    ASSERT_EQ(refus.size(), 1u);
    EXPECT_EQ(refus[0].champ, Refus::Libelle);
}

TEST_F(References, ActivityChecks) {
    using M = ModeSaisie;
    const QString etat = QStringLiteral(
        "Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas.");
    // origine goes with the code's first character: 0, 1 or 2. Origin 1 is refused for a new
    // activity but accepted for a subdivision: 1AB fails, while 13FSE2 under 13FSE passes.
    const struct {
        const char* quoi;
        M mode;
        std::int64_t id;
        bool subdivision;
        // An unchanged code means different things in the two modes. In a creation 0VOY was merely
        // proposed and is still checked against the existing codes; in a modification 2REG is the
        // row's own code and passes.
        QString codeRecu, code;
        int origine;
        std::vector<QString> messages;
    } cas[] = {
        {"new activity", M::Creation, -1, false, "", "0SPORT", 0, {}},
        {"State activity typed", M::Creation, -1, false, "", "1AB", 1, {etat}},
        {"State activity proposed and confirmed unchanged", M::Creation, -1, false, "1AB", "1AB", 1, {etat}},
        {"existing code confirmed unchanged", M::Creation, -1, false, "0VOY", "0VOY", 0,
         {"Le code que vous avez saisi est déjà existant"}},
        {"same root as a predefined activity", M::Creation, -1, false, "", "0ABCDE", 0,
         {"La racine du code que vous avez saisi est déjà existante"}},
        {"subdivision of a predefined activity", M::Creation, -1, true, "0ABCD", "0ABCD1", 0, {}},
        {"subdivision of a State activity", M::Creation, -1, true, "13FSE", "13FSE2", 1, {}},
        {"subdivision that is the root alone", M::Creation, -1, true, "0ABCD", "0ABCD", 0,
         {"Le code que vous avez saisi est déjà existant"}},
        {"modification without a code change", M::Modification, 5, false, "2REG", "2REG", 2, {}},
        {"modification to an existing code", M::Modification, 5, false, "2REG", "0VOY", 0,
         {"Le code que vous avez saisi est déjà existant"}},
        {"bad characters", M::Creation, -1, false, "", "0A*B", 0, {"Les caractères suivants ne sont pas autorisés : *"}},
    };
    for (const auto& c : cas) {
        std::vector<QString> messages;
        for (const Refus& r : ControleActivite(*dm, c.mode, c.id, c.subdivision, c.codeRecu, c.code, c.origine))
            messages.push_back(r.message);
        EXPECT_EQ(messages, c.messages) << c.quoi;
    }
    // This check looks at the first character alone and answers with the message itself, empty
    // when accepted. An empty code is accepted too, so a field not yet filled in raises no
    // message.
    EXPECT_EQ(ControleCodeActivitePropose(QStringLiteral("3AB")),
              QStringLiteral("Le code activité doit commencer par les caractères 0, 1 ou 2"));
    EXPECT_TRUE(ControleCodeActivitePropose(QStringLiteral("1AB")).isEmpty());
    EXPECT_TRUE(ControleCodeActivitePropose(QString()).isEmpty());
}

TEST_F(References, ServiceChecks) {
    using M = ModeSaisie;
    // A root clash is a predefined code at the start of the typed one: G12 begins with G1. In a
    // modification the row being edited is left out, so service 4 may go from S1 to S12 although
    // S1 is predefined.
    const struct {
        const char* quoi;
        M mode;
        std::int64_t id;
        QString codeRecu, code;
        std::vector<QString> messages;
    } cas[] = {
        {"new code", M::Creation, -1, "", "SNEW", {}},
        {"existing code", M::Creation, -1, "", "G1", {"Le code que vous avez saisi est déjà existant"}},
        {"extends predefined G1", M::Creation, -1, "", "G12", {"La racine du code que vous avez saisi est déjà existante"}},
        {"extends predefined S1", M::Creation, -1, "", "S12", {"La racine du code que vous avez saisi est déjà existante"}},
        {"the code itself excluded", M::Modification, 4, "S1", "S12", {}},
        {"label only", M::Modification, 3, "SX", "SX", {}},
    };
    for (const auto& c : cas) {
        std::vector<QString> messages;
        for (const Refus& r : ControleService(*dm, c.mode, c.id, c.codeRecu, c.code)) messages.push_back(r.message);
        EXPECT_EQ(messages, c.messages) << c.quoi;
    }
    // A shorter predefined code is a root; a longer one is not.
    base().Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, PREDEFINI) "
                   "VALUES (9, '0750001A', 'S123', 'O')");
    // S1 and S123 are both predefined. S12 begins with S1 but not with S123, hence 1. Leaving out
    // service 4, which is S1 itself, brings the count to 0.
    EXPECT_EQ(dm->NbRacineCodeServiceRef(-1, QStringLiteral("S12")), 1);
    EXPECT_EQ(dm->NbRacineCodeServiceRef(4, QStringLiteral("S12")), 0);
}

TEST_F(References, PurchaseProcedureChecks) {
    using M = ModeSaisie;
    // Unlike the other checks this one takes no id: the received code and label are what tell an
    // unchanged row from a clash. The plus sign is accepted in a code, the asterisk is not.
    const struct {
        const char* quoi;
        M mode;
        QString codeRecu, libelleRecu, code, libelle;
        std::vector<QString> messages;
    } cas[] = {
        {"plus sign allowed", M::Creation, "", "", "MAPA+", "Adaptée plus", {}},
        {"asterisk refused", M::Creation, "", "", "A*", "Etoile",
         {"\"*\" : caractère(s) non autorisé(s) pour la saisie du code"}},
        {"existing code", M::Creation, "", "", "AO", "Autre", {"Le code que vous avez saisi est déjà existant"}},
        {"label differing only by case", M::Creation, "", "", "NEUF", "APPEL D'OFFRES",
         {"Le libellé que vous avez saisi est déjà existant"}},
        {"nothing changed", M::Modification, "AO", "Appel d'offres", "AO", "Appel d'offres", {}},
    };
    for (const auto& c : cas) {
        std::vector<QString> messages;
        for (const Refus& r : ControleProcAchat(*dm, c.mode, c.codeRecu, c.libelleRecu, c.code, c.libelle))
            messages.push_back(r.message);
        EXPECT_EQ(messages, c.messages) << c.quoi;
    }
}

// ---- restrictions ----

// Users 101 and 102 share restriction 7 = {AP}; user 103 has restriction 8 = {AP, G1, SX}; user 104
// shares restriction 9 = {AP, G1} with user 105. Deleting AP empties restriction 7: users 101 and 102
// lose it; user 103 keeps G1 and SX, users 104 and 105 keep G1.
TEST_F(References, RemovingAServiceKeepsTheOtherElementsOfEachRestriction) {
    // Several users can point at one restriction, and a restriction is a set of services. Removing
    // a service must take it out of each set, and unlink the users of a set that becomes empty;
    // otherwise they would stay bound to a restriction that allows nothing.
    auto& c = base();
    c.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (101, 'U101'), (102, 'U102'), (103, 'U103'), "
              "(104, 'U104'), (105, 'U105')");
    // PROFILS is not emptied by SetUp, so the row may already be there from an earlier test;
    // IGNORE lets the insert pass in that case.
    c.Execute("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (1, 'Profil')");
    c.Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_SERVICE_ID) VALUES "
              "(101, '0750001A', 1, 7), (102, '0750001A', 1, 7), (103, '0750001A', 1, 8), (104, '0750001A', 1, 9), "
              "(105, '0750001A', 1, 9)");
    // By service id: restriction 7 holds 2 alone, 8 holds 2, 3 and 4, and 9 holds 2 and 3.
    // Removing service 2 therefore leaves nothing in 7, two elements in 8 and one in 9.
    c.Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 2), (8, 2), (8, 3), "
              "(8, 4), (9, 2), (9, 3)");
    // The service to delete is unused: G1 (id 2).
    dm->EnTransaction([&] {
        // The restrictions are cleaned before the service is deleted, and in the same transaction,
        // so no set is left naming a missing service and a failure undoes both steps.
        dm->SupprimeRestrictionsService(2);
        dm->SupprimeServiceRef(2);
        return true;
    });
    const struct {
        int utilisateur;
        int restriction;  // 0: none left
        int elements;
    } attendu[] = {{101, 0, 0}, {102, 0, 0}, {103, 8, 2}, {104, 9, 1}, {105, 9, 1}};
    for (const auto& a : attendu) {
        // A user without a restriction has NULL here, read as 0. The count that follows then looks
        // for restriction 0 and finds no elements, which matches the expected table.
        const int r = static_cast<int>(db::ScalarInteger(
            c, "SELECT IFNULL(RESTRICTION_SERVICE_ID, 0) FROM ACCEDE WHERE UTILISATEUR_ID = :u AND ETABLISSEMENT_ID = '0750001A'",
            {{"u", a.utilisateur}}));
        EXPECT_EQ(r, a.restriction) << a.utilisateur;
        EXPECT_EQ(db::ScalarInteger(c, "SELECT COUNT(*) FROM PROFILS_POUR_SERVICES WHERE RESTRICTION_SERVICE_ID = :r",
                                    {{"r", r}}),
                  a.elements)
            << a.utilisateur;
    }
}

TEST_F(References, RemovingADomainOrActivityCleansOnlyItsOwnRestrictions) {
    auto& c = base();
    c.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (101, 'U101'), (102, 'U102')");
    c.Execute("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (1, 'Profil')");
    // Both users share domain restriction 3, but have activity restrictions 5 and 6 respectively,
    // so the effect on an emptied set and on a reduced one can be told apart.
    c.Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_DOMAINE_ID, "
              "RESTRICTION_ACTIVITE_ID) VALUES (101, '0750001A', 1, 3, 5), (102, '0750001A', 1, 3, 6)");
    c.Execute("INSERT INTO PROFILS_POUR_DOMAINES VALUES (3, 4), (3, 1)");
    // The pairs are restriction, then activity. Restriction 5 holds activity 5 alone and will be
    // emptied; restriction 6 holds activities 5 and 1 and keeps the second.
    c.Execute("INSERT INTO PROFILS_POUR_ACTIVITES VALUES (5, 5), (6, 5), (6, 1)");
    dm->EnTransaction([&] {
        dm->SupprimeRestrictionsDomaine(4);
        dm->SupprimeDomaine(4);
        dm->SupprimeRestrictionsActivite(5);
        dm->SupprimeActivite(5);
        return true;
    });
    auto q = db::OpenStatement(c, "SELECT UTILISATEUR_ID, IFNULL(RESTRICTION_DOMAINE_ID, 0), "
                                  "IFNULL(RESTRICTION_ACTIVITE_ID, 0) FROM ACCEDE WHERE UTILISATEUR_ID IN (101, 102) "
                                  "ORDER BY UTILISATEUR_ID");
    // Domain restriction 3 loses domain 4 but keeps domain 1, so both users stay linked to it.
    EXPECT_EQ(q->Fields(1).AsInteger(), 3);
    EXPECT_EQ(q->Fields(2).AsInteger(), 0);  // its only activity is gone
    q->Next();
    EXPECT_EQ(q->Fields(1).AsInteger(), 3);
    EXPECT_EQ(q->Fields(2).AsInteger(), 6);  // still restricted to activity 1
    // Two rows less one leaves the pair (3, 1); for the activities, three rows less two leaves (6,
    // 1).
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PROFILS_POUR_DOMAINES"), 1);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PROFILS_POUR_ACTIVITES"), 1);
}

// A failed deletion (the service is used) rolls the restriction clean-up back with it.
TEST_F(References, RefusedDeletionKeepsTheRestrictions) {
    auto& c = base();
    c.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (101, 'U101')");
    c.Execute("INSERT IGNORE INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (1, 'Profil')");
    c.Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_SERVICE_ID) VALUES "
              "(101, '0750001A', 1, 7)");
    c.Execute("INSERT INTO PROFILS_POUR_SERVICES VALUES (7, 1)");
    EXPECT_THROW(dm->EnTransaction([&] {
        // This step succeeds and empties restriction 7, which holds service 1 alone. The next one
        // throws because the service is on a budget line, and the clean-up has to be undone with
        // it.
        dm->SupprimeRestrictionsService(1);
        dm->SupprimeServiceRef(1);
        return true;
    }),
                 EReferenceUtilisee);
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PROFILS_POUR_SERVICES WHERE RESTRICTION_SERVICE_ID = 7"), 1);
    // The link must be back as well as the element: the clean-up touches both tables.
    EXPECT_EQ(compte("SELECT RESTRICTION_SERVICE_ID FROM ACCEDE WHERE UTILISATEUR_ID = 101"), 7);
}

// ---- the seventh procedure, two users ----

TEST_F(References, TheEighthProcedureIsRefusedEvenWhenTwoUsersCreateAtOnce) {
    // Five more procedures: seven would be reached by one more.
    dm->EnTransaction([&] {
        // The fixture has two procedures and this adds four: 2 + 4 = 6, one below the limit of
        // seven.
        for (int i = 0; i < 4; ++i)
            dm->CreerProcAchat(dm->NouvelId(), QStringLiteral("P%1").arg(i), QStringLiteral("Procédure %1").arg(i), "N");
        return true;
    });
    // The rest has a meaning only with exactly one place left, so the test stops here otherwise.
    ASSERT_EQ(dm->NbProcAchats(), 6);
    // A second program state brings its own connection, without which the two creations would
    // share one transaction and could not wait for each other.
    ProgramState autre;  // the second workstation
    TdmReferences dm2(*autre.dm, autre.Context());
    // Shortens the wait for a row lock to one second, for this session alone; with the server's
    // usual setting the test would hang far longer before the refusal.
    autre.dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    // The first user adds the seventh and has not committed yet: the second waits on the
    // establishment and gives up, adding nothing.
    {
        // The transaction stays open across the other user's attempt. It is the lock taken by this
        // creation, held until Commit, that stops both users from counting six procedures at once
        // and adding one each.
        TransactionGuard premier(*state->dm, true);
        dm->CreerProcAchat(dm->NouvelId(), QStringLiteral("P7"), QStringLiteral("Septième"), "N");
        // The general database error is expected and not EProceduresCompletes: the second user is
        // stopped while waiting, before any count could tell that the limit is reached.
        EXPECT_THROW(dm2.EnTransaction([&] {
            dm2.CreerProcAchat(dm2.NouvelId(), QStringLiteral("P8"), QStringLiteral("Huitième"), "N");
            return true;
        }),
                     db::DbError);
        premier.Commit();
    }
    // Once the seventh is committed, the second is refused by the count.
    EXPECT_THROW(dm2.EnTransaction([&] {
        dm2.CreerProcAchat(dm2.NouvelId(), QStringLiteral("P8"), QStringLiteral("Huitième"), "N");
        return true;
    }),
                 EProceduresCompletes);
    // Two from the fixture, four from the loop and P7 make seven; P8 was added by neither attempt.
    EXPECT_EQ(compte("SELECT COUNT(*) FROM PROCEDURES_ACHATS WHERE ETABLISSEMENT_ID = '0750001A'"), 7);
}

// ---- prints ----

TEST_F(References, PrintedLists) {
    // The establishment's part of the page heading comes from the base; the exercise and the
    // working date belong to the session and are set by hand.
    TEntetePage entete = TEntetePage::Lire(base(), QStringLiteral("0750001A"));
    entete.exercice = 2024;
    entete.dateTravail = QDate(2024, 3, 15);
    // Renders the report and returns its text, so the tests look for words and do not depend on
    // positions or fonts.
    const auto texte = [](report::Report& r) { return r.render()->textDump(); };

    dm->OuvrirActivites(2);
    // The selection is given twice, to the query and to the report: the first decides which rows
    // are printed, the second the wording that announces them. The two have to agree.
    auto activites = CreerEtatActivites(dm->QueryActivites, entete, 2);
    const QString a = texte(*activites);
    EXPECT_TRUE(a.contains(QStringLiteral("Nomenclature des activités"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("Liée à l'Etat")));
    EXPECT_TRUE(a.contains(QStringLiteral("13FSE")));
    EXPECT_TRUE(a.contains(QStringLiteral("CR Financier")));
    // 0VOY belongs to the establishment, so it must be missing from a list of State activities.
    EXPECT_FALSE(a.contains(QStringLiteral("0VOY")));
    EXPECT_TRUE(a.contains(QStringLiteral("LYCEE CONDORCET")));

    dm->OuvrirComptes(1);
    auto comptes = CreerEtatComptes(dm->QueryComptes, entete, 1);
    const QString c = texte(*comptes);
    EXPECT_TRUE(c.contains(QStringLiteral("Nomenclature des comptes de dépenses")));
    EXPECT_TRUE(c.contains(QStringLiteral("Hors opérations en capital")));
    EXPECT_TRUE(c.contains(QStringLiteral("Fournitures administratives")));
    EXPECT_TRUE(c.contains(QStringLiteral("Oui")));  // 6064's reduction flag
    // The revenue account 7067 must not be printed: the report takes the rows of the query as
    // opened and adds none.
    EXPECT_FALSE(c.contains(QStringLiteral("Droits scolaires")));

    dm->OuvrirServicesRef(2);
    const QString s = texte(*CreerEtatServices(dm->QueryServicesRef, entete, 2));
    EXPECT_TRUE(s.contains(QStringLiteral("Sélection des services spéciaux")));
    EXPECT_TRUE(s.contains(QStringLiteral("Service spécial"))) << s.toStdString();

    // A long label wraps onto a second line rather than being cut.
    base().Execute("UPDATE DOMAINES SET LIBELLE = CONCAT(REPEAT('Enseignement des langues vivantes étrangères ', 2), "
                   "'FIN') WHERE DOMAINE_ID = 4");
    dm->OuvrirDomaines();
    const QString d = texte(*CreerEtatDomaines(dm->QueryDomaines, entete));
    EXPECT_TRUE(d.contains(QStringLiteral("Nomenclature des domaines")));
    EXPECT_TRUE(d.contains(QStringLiteral("FIN")));

    dm->OuvrirProcAchats();
    const QString p = texte(*CreerEtatProcAchats(dm->QueryProcAchat, entete));
    EXPECT_TRUE(p.contains(QStringLiteral("Procédures d'achats")));
    EXPECT_TRUE(p.contains(QStringLiteral("MAPA")));
}
