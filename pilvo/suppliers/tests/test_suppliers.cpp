// The supplier data module against the base: creation with its code and bank flag, the payees and
// their states, a save that fails part-way storing nothing, two users saving the same supplier, the
// look-ups, and deletion.
#include <gtest/gtest.h>

#include "db/year_database.h"
#include "framework/bank_identifiers.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/suppliers/suppliers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// The 23 digits of kRib are also what follows FR76 in kIban, so the two constants name one
// account. The bank flag cases further down change the final 2 to a 3 to get a RIB that must be
// refused.
const QString kRib = QStringLiteral("30004008230001066901282");
const QString kIban = QStringLiteral("FR7630004008230001066901282");

// The connection is a function-local static: it opens on the first call and later tests reuse it.
// Callers get a reference and must not close it.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Both helpers read through base(), which is not the connection the module writes on. A test that
// must see rows of a transaction still open reads through state->dm->MyConnection() instead.
long long compte(const QString& sql) { return db::ScalarInteger(base(), sql); }
QString texte(const QString& sql) { return db::ScalarString(base(), sql); }

// SetUp gives each test emptied supplier tables, a fresh module and a scripted message box, so a
// test may count rows without allowing for what an earlier one stored.
class Fournisseurs : public ::testing::Test {
  protected:
    // Runs once, before the first SetUp, while the deletes in SetUp run again before each test. A
    // row meant to last for the suite must therefore lie outside what those deletes remove.
    static void SetUpTestSuite() { SeedEstablishments(); }

    void SetUp() override {
        auto& c = base();
        // The tables whose rows point at a supplier go first, RECOUVRE and LIQUIDATIONS among them
        // through FOURNISSEUR_ID, so that deleting the suppliers afterwards leaves no row naming a
        // missing one.
        for (const char* t : {"RECOUVRE", "TIERS", "FOURNISSEUR_TRAVAILLE_AVEC", "LIQUIDATIONS", "ENGAGEMENTS",
                              "REVERSEMENTS", "MANDATS", "MANDATS_EXTOURNES"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Supplier 00000A belongs to the base and survives. That is why the counts on FOURNISSEURS
        // below carry the same condition: without it they would find 1 where nothing was created.
        c.Execute("DELETE FROM FOURNISSEURS WHERE NUMERO <> '00000A'");
        c.Execute("DELETE FROM MODES_PAIEMENTS WHERE STANDARD = 'N'");
        state = std::make_unique<ProgramState>();
        // A postal transfer whose id is not its classification.
        AddPaymentMode(12, QStringLiteral("VIREMENT CCP"), 2, 2);
        // The module comes after the resets because the two lists it loads next are read from the
        // tables. Loaded earlier, they would lack mode 12 and could show payees of the previous
        // test.
        dm = std::make_unique<TdmFournisseurs>(*state->dm, state->Context());
        // With SEPA off the suppliers created here keep their RIB, which the searches by RIB rely
        // on.
        dm->SetSepaActif(false);
        dm->ListeModePaiement();
        dm->ListeDeTousLesTiers(-1);
        scope = std::make_unique<ScopedMessageDialog>(box);
    }

    // The reverse of SetUp: the module was built on *state->dm, so it goes before the state, and
    // the dialog redirection goes before both.
    void TearDown() override {
        scope.reset();
        dm.reset();
        state.reset();
    }

    // A supplier that passes the checks, with a valid RIB on mode 1. It has no client reference,
    // so creating it as it stands writes no establishment row; a test that wants that row sets
    // ReferenceClient.
    TFournisseur nouveau(const QString& nom) {
        TFournisseur f;
        f.RaisonSociale = nom;
        f.ModePaiementId = 1;
        f.Rib = kRib;
        f.RibOk = QStringLiteral("O");
        f.Ville = QStringLiteral("PARIS");
        return f;
    }

    // A payee as the dialog would add it: an id already drawn, state A for a row still to be
    // inserted, and Lie at O for linked to the supplier being edited. It reaches the base when
    // Creer or Modifier runs over dm->Tiers.
    TTypeTiers tiers(const QString& nom) {
        TTypeTiers t;
        t.TiersId = state->dm->GetNewId();
        t.RaisonSociale = nom;
        t.Ville = QStringLiteral("LYON");
        t.ModePaiementId = 1;
        t.Rib = kRib;
        t.Sepa = QStringLiteral("N");
        t.Etat = QLatin1Char('A');
        t.Lie = QLatin1Char('O');
        return t;
    }

    // Declared before scope, which refers to it, so that it is destroyed after scope even when
    // TearDown has not released it.
    ScriptedMessageDialog box;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmFournisseurs> dm;
};

TEST_F(Fournisseurs, CreationDrawsTheCodeStoresTheSupplierHisRowAndHisPayees) {
    // The server raises an AUTO_INCREMENT that is not above the largest key present, so the number
    // drawn may be greater than 41. Hence the comparison with "at least" further down instead of
    // an equality.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("ALTER TABLE gen_numero_fournisseur AUTO_INCREMENT = 41");
    TFournisseur f = nouveau(QStringLiteral("PAPETERIE L'ÉTOILE"));
    f.ReferenceClient = QStringLiteral("CLI-7");
    dm->Tiers.push_back(tiers(QStringLiteral("O'BRIEN & FILS")));
    const QString code = dm->Creer(f);
    EXPECT_EQ(code.size(), 6);
    // A code is five digits followed by one character computed from them. Number 41 gives a code
    // beginning 00041, and CodeFournisseur(41) must give back the whole of it.
    const long long n = code.left(5).toLongLong();
    EXPECT_GE(n, 41);
    EXPECT_EQ(code, CodeFournisseur(n));
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(texte(QStringLiteral("SELECT RAISON_SOCIALE FROM FOURNISSEURS WHERE NUMERO = '%1'").arg(code)),
              QStringLiteral("PAPETERIE L'ÉTOILE"));
    // The client reference is what makes Creer write this row; the next test shows that none is
    // written without one.
    EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE NUMERO = '%1' AND "
                                    "ETABLISSEMENT_ID = '0750001A' AND REFERENCE_CLIENT = 'CLI-7'")
                         .arg(code)),
              1);

    // Read back: the supplier, his establishment row and the payee cache with its link.
    ASSERT_TRUE(dm->RechercheFournisseur(code));
    const TFournisseur lu = dm->FournisseurCourant();
    EXPECT_EQ(lu.RaisonSociale, f.RaisonSociale);
    EXPECT_EQ(lu.ReferenceClient, QStringLiteral("CLI-7"));
    EXPECT_TRUE(lu.ATravailleAvec);
    // nouveau() leaves DateMaj unset, so the date was stamped during the creation. It is a fixed
    // day, hence the program's working date and not the machine's clock.
    EXPECT_EQ(lu.DateMaj, QDate(2024, 3, 15));
    ASSERT_EQ(dm->Tiers.size(), 1u);
    EXPECT_EQ(dm->Tiers[0].RaisonSociale, QStringLiteral("O'BRIEN & FILS"));  // a quote kept unchanged
    EXPECT_EQ(dm->Tiers[0].Lie, QLatin1Char('O'));
    // The payee went in with state A. The search reloads the cache from the base, where an entry
    // just read carries R, meaning nothing to write at the next save.
    EXPECT_EQ(dm->Tiers[0].Etat, QLatin1Char('R'));
    EXPECT_EQ(texte(QStringLiteral("SELECT RIB_OK FROM RECOUVRE")), QStringLiteral("O"));
}

TEST_F(Fournisseurs, ASupplierWithoutARowForTheEstablishmentIsFoundWithNullAmounts) {
    TFournisseur f = nouveau(QStringLiteral("SANS LIGNE"));
    const QString code = dm->Creer(f);  // standard threshold, no reference: no row written
    EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEUR_TRAVAILLE_AVEC")), 0);
    ASSERT_TRUE(dm->RechercheFournisseur(code));
    EXPECT_FALSE(dm->FournisseurCourant().ATravailleAvec);
    EXPECT_TRUE(dm->FournisseurCourant().SeuilNul);
    EXPECT_FALSE(dm->RechercheFournisseur(QStringLiteral("99999V")));
    // An unknown code is answered with false and no message, whereas an empty one also tells the
    // user. This line has to stay before the empty search, which adds its message to the box.
    EXPECT_TRUE(box.Messages().empty());
    EXPECT_FALSE(dm->RechercheFournisseur(QString()));
    EXPECT_EQ(box.Last().text, QStringLiteral("Tentative de recherche de fournisseur : vous devez fournir un code."));
}

// Creation without the window judges the bank details on the payment mode's classification.
TEST_F(Fournisseurs, InsertedSupplierGetsItsBankFlagFromTheModesClassification) {
    struct Cas {
        int mode;
        QString rib;
        const char* attendu;
    };
    // nouveau() sets RibOk to O in the three cases, so the N expected of the second shows that
    // InsereFournisseur judges the flag itself and does not copy what it is given.
    const Cas cas[] = {
        {12, QString(), "O"},  // classification 2 (postal): no bank details needed, whatever the id
        {1, QStringLiteral("30004008230001066901283"), "N"},
        {1, kRib, "O"},
    };
    // InsereFournisseur works inside the caller's transaction, unlike Creer, which opens and
    // closes its own. The test opens one here and rolls it back at the end, so the three suppliers
    // are not kept.
    state->dm->StartTrans(true);
    CodeMetropole = QLatin1Char('T');
    auto contexte = state->Context();
    contexte.codeMetropole = QLatin1Char('T');
    // The fixture's module received its context before the code became T, so a second module is
    // built on the changed context. It has its own list of modes, loaded before the first
    // insertion.
    TdmFournisseurs outremer(*state->dm, contexte);
    outremer.ListeModePaiement();
    int i = 0;
    for (const Cas& c : cas) {
        TFournisseur f = nouveau(QStringLiteral("RECEPTION %1").arg(++i));
        f.ModePaiementId = c.mode;
        f.Rib = c.rib;
        const std::int64_t id = outremer.InsereFournisseur(f);
        // The row is not committed yet, so it is read on the connection that wrote it; base()
        // would not see it.
        EXPECT_EQ(db::ScalarString(state->dm->MyConnection(),
                                   QStringLiteral("SELECT RIB_OK FROM FOURNISSEURS WHERE FOURNISSEUR_ID = %1").arg(id)),
                  QString::fromLatin1(c.attendu))
            << c.mode << " " << c.rib.toStdString();
    }
    state->dm->Rollback();
    // CodeMetropole is a global and would carry T into the tests that follow. The loop above uses
    // EXPECT_ and not ASSERT_, so a failed comparison still reaches the rollback and this reset.
    CodeMetropole = QLatin1Char(' ');
}

// A number that cannot be drawn, or that would need a seventh character, creates nothing.
TEST_F(Fournisseurs, ANumberThatCannotBecomeACodeCreatesNothing) {
    // avant breaks the numbering and apres repairs it, null when there is nothing to repair
    // between cases. message is a fragment looked for in the exception's text.
    struct Cas {
        const char* avant;
        const char* apres;
        const char* message;
    };
    // Five digits and the final character fill the six places, so 99999 is the last number that
    // fits; 100000 would give seven characters. The second case hides the numbering table, so that
    // no number can be drawn.
    const Cas cas[] = {
        {"ALTER TABLE gen_numero_fournisseur AUTO_INCREMENT = 100000", nullptr, "dépasse les six caractères"},
        {"RENAME TABLE gen_numero_fournisseur TO gen_numero_fournisseur_absent",
         "RENAME TABLE gen_numero_fournisseur_absent TO gen_numero_fournisseur", "n'a pas pu être attribué"},
    };
    for (const Cas& c : cas) {
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute(QString::fromLatin1(c.avant));
        TFournisseur f = nouveau(QStringLiteral("TROP LOIN"));
        f.ReferenceClient = QStringLiteral("R");
        dm->Tiers.push_back(tiers(QStringLiteral("UN TIERS")));
        try {
            dm->Creer(f);
            // Reached when Creer returns normally, so that a missing exception fails the test
            // instead of passing unnoticed.
            ADD_FAILURE() << c.avant;
        } catch (const ENumeroFournisseur& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << e.what();
        }
        if (c.apres) qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute(QString::fromLatin1(c.apres));
        EXPECT_FALSE(state->dm->InTransaction());
        // Creer works on the caller's object, and a failed creation must not leave a code in it
        // that no stored row bears.
        EXPECT_TRUE(f.Numero.isEmpty());
        EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS WHERE NUMERO <> '00000A'")), 0);
        EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS WHERE NUMERO = ''")), 0);
        EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM TIERS")), 0);
        // The payee of the failed creation is still in the cache and would be saved along with the
        // next case's supplier.
        dm->Tiers.clear();
    }
    // Undoes the 100000 of the first case, so that later tests draw numbers of five digits again.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("ALTER TABLE gen_numero_fournisseur AUTO_INCREMENT = 1");
}

// Two payees: the second one's write fails (his name, then his bank identifier, too long for their
// columns). Nothing of the supplier is stored.
TEST_F(Fournisseurs, ASecondPayeeThatCannotBeWrittenLeavesNothingStored) {
    for (int faute = 0; faute < 2; ++faute) {
        TFournisseur f = nouveau(QStringLiteral("DEUX TIERS"));
        // The reference makes the establishment row part of the save. Without it, finding
        // FOURNISSEUR_TRAVAILLE_AVEC empty below would prove nothing about the rollback.
        f.ReferenceClient = QStringLiteral("REF");
        dm->Tiers.clear();
        dm->Tiers.push_back(tiers(QStringLiteral("PREMIER")));
        TTypeTiers second = tiers(QStringLiteral("SECOND"));
        // Case 0 gives a name of 40 characters, case 1 a BIC of 16, where a BIC has at most 11.
        // The first payee is valid in both, so the failure comes once part of the save has been
        // accepted.
        if (faute == 0)
            second.RaisonSociale = QString(40, QLatin1Char('S'));
        else
            second.Bic = QStringLiteral("BNPAFRPPXXXXXXXX");
        dm->Tiers.push_back(second);
        EXPECT_THROW(dm->Creer(f), EDBMAJImpossible) << faute;
        EXPECT_FALSE(state->dm->InTransaction());
        for (const char* t : {"FOURNISSEURS WHERE NUMERO <> '00000A'", "FOURNISSEUR_TRAVAILLE_AVEC", "TIERS", "RECOUVRE"})
            EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), 0) << t << " " << faute;
    }
}

// Both users open the same supplier; the other saves first. This user's save is refused at commit
// and nothing of it is stored; the other's change stays.
TEST_F(Fournisseurs, TwoUsersSavingTheSameSupplierTheLaterIsRefused) {
    TFournisseur f = nouveau(QStringLiteral("PARTAGE"));
    const QString code = dm->Creer(f);

    // The edition opens before the supplier is read, so that a change saved by someone else after
    // this reading falls inside it and can be detected at commit.
    dm->CommencerEdition();
    ASSERT_TRUE(dm->RechercheFournisseur(code));
    TFournisseur moi = dm->FournisseurCourant();

    // The second user has a state and a data module of his own, and so a transaction independent
    // of the first one's.
    ProgramState autreEtat;
    TdmFournisseurs autre(*autreEtat.dm, autreEtat.Context());
    autre.CommencerEdition();
    ASSERT_TRUE(autre.RechercheFournisseur(code));
    TFournisseur lui = autre.FournisseurCourant();
    lui.Ville = QStringLiteral("PAR L'AUTRE");
    autre.Modifier(lui);

    // These globals hold one user at a time; they are pointed back at the first user before he
    // saves.
    SetDmMain(state->dm.get());
    EtablissementCourant = &state->etablissement;
    moi.Ville = QStringLiteral("PAR MOI");
    moi.ReferenceClient = QStringLiteral("MOI");
    EXPECT_THROW(dm->Modifier(moi), EConcurrence);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(texte(QStringLiteral("SELECT VILLE FROM FOURNISSEURS WHERE NUMERO = '%1'").arg(code)),
              QStringLiteral("PAR L'AUTRE"));
    // The refused save carried a client reference, which would have written an establishment row.
    // The count shows that this part was undone along with the town.
    EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEUR_TRAVAILLE_AVEC")), 0);

    // Editing another supplier meanwhile is no conflict.
    TFournisseur g = nouveau(QStringLiteral("AUTRE FOURNISSEUR"));
    const QString codeG = dm->Creer(g);
    dm->CommencerEdition();
    ASSERT_TRUE(dm->RechercheFournisseur(codeG));
    TFournisseur g2 = dm->FournisseurCourant();
    // The other user saves the first supplier while the edition on the second is still open. A
    // conflict must depend on the same supplier being touched, not on another save having happened
    // meanwhile.
    autre.CommencerEdition();
    ASSERT_TRUE(autre.RechercheFournisseur(code));
    TFournisseur lui2 = autre.FournisseurCourant();
    lui2.Ville = QStringLiteral("ENCORE");
    autre.Modifier(lui2);
    g2.Ville = QStringLiteral("NANTES");
    EXPECT_NO_THROW(dm->Modifier(g2));
    EXPECT_EQ(texte(QStringLiteral("SELECT VILLE FROM FOURNISSEURS WHERE NUMERO = '%1'").arg(codeG)),
              QStringLiteral("NANTES"));
}

TEST_F(Fournisseurs, PayeeStatesAreWrittenAtSave) {
    TFournisseur f = nouveau(QStringLiteral("ETATS"));
    dm->Tiers.push_back(tiers(QStringLiteral("GARDE")));
    dm->Tiers.push_back(tiers(QStringLiteral("CHANGE")));
    dm->Tiers.push_back(tiers(QStringLiteral("RETIRE")));
    const QString code = dm->Creer(f);
    // A payee of another supplier, to be linked to this one.
    TFournisseur autre = nouveau(QStringLiteral("AUTRE"));
    dm->ListeDeTousLesTiers(-1);
    // The three payees of the first supplier are in the cache too. Marked R, they are left alone
    // when the second supplier is created, so that PARTAGE is the one payee it gets.
    for (auto& t : dm->Tiers) t.Etat = QLatin1Char('R');
    dm->Tiers.push_back(tiers(QStringLiteral("PARTAGE")));
    dm->Creer(autre);

    ASSERT_TRUE(dm->RechercheFournisseur(code));
    // Three payees of this supplier and one of the other: the cache also holds payees linked
    // elsewhere, with Lie at N, so that they can be offered for linking.
    ASSERT_EQ(dm->Tiers.size(), 4u);
    for (TTypeTiers& t : dm->Tiers) {
        if (t.RaisonSociale == QLatin1String("CHANGE")) t.Ville = QStringLiteral("LILLE"), t.Etat = QLatin1Char('M');
        if (t.RaisonSociale == QLatin1String("RETIRE")) t.Etat = QLatin1Char('S'), t.Lie = QLatin1Char('N');
        if (t.RaisonSociale == QLatin1String("PARTAGE")) {
            EXPECT_EQ(t.Lie, QLatin1Char('N'));
            // K links a payee that already exists, without inserting or changing the payee's own
            // row.
            t.Etat = QLatin1Char('K'), t.Lie = QLatin1Char('O');
        }
    }
    TTypeTiers x = tiers(QStringLiteral("AJOUTE PUIS RETIRE"));
    // X marks an entry added and then removed within one edition. It has no row in the base, so
    // the save must neither insert nor delete anything for it.
    x.Etat = QLatin1Char('X');
    dm->Tiers.push_back(x);
    TFournisseur lu = dm->FournisseurCourant();
    dm->Modifier(lu);

    ASSERT_TRUE(dm->RechercheFournisseur(code));
    QStringList lies;
    for (const TTypeTiers& t : dm->Tiers)
        if (t.Lie == QLatin1Char('O')) lies << t.RaisonSociale + QLatin1Char('/') + t.Ville;
    // The comparison depends on order: the cache comes back sorted by name, so CHANGE precedes
    // GARDE although it was added after it.
    EXPECT_EQ(lies, (QStringList{QStringLiteral("CHANGE/LILLE"), QStringLiteral("GARDE/LYON"), QStringLiteral("PARTAGE/LYON")}));
    // The payee whose only link went is gone; the one added and removed was never written.
    EXPECT_EQ(compte(QStringLiteral("SELECT COUNT(*) FROM TIERS WHERE RAISON_SOCIALE IN ('RETIRE', 'AJOUTE PUIS RETIRE')")), 0);
}

TEST_F(Fournisseurs, LookUps) {
    TFournisseur f = nouveau(QStringLiteral("RECHERCHE"));
    f.Iban = kIban;
    const QString code = dm->Creer(f);
    const std::int64_t id = dm->GetIdParNumero(code);
    EXPECT_GT(id, 0);
    // The two look-ups signal failure differently: 0 for an unknown code, -1 for an unknown name.
    EXPECT_EQ(dm->GetIdParNumero(QStringLiteral("ZZZZZZ")), 0);
    EXPECT_EQ(dm->GetIdParRaisonSociale(QStringLiteral("RECHERCHE")), id);
    EXPECT_EQ(dm->GetIdParRaisonSociale(QStringLiteral("ABSENT")), -1);
    // The last argument tells whether the given id is left out. With 0 the supplier's own name
    // counts as taken, with 1 it does not, and with 1 and a different id it does again.
    EXPECT_TRUE(dm->RaisonSocialeExiste(QStringLiteral("RECHERCHE"), id, 0));
    EXPECT_FALSE(dm->RaisonSocialeExiste(QStringLiteral("RECHERCHE"), id, 1));
    EXPECT_TRUE(dm->RaisonSocialeExiste(QStringLiteral("RECHERCHE"), id + 1, 1));
    // The RIB is stored only when the supplier does not pay by SEPA.
    EXPECT_TRUE(dm->ExisteFournisseurMemeRIB(-1, kRib));
    EXPECT_FALSE(dm->ExisteFournisseurMemeRIB(id, kRib));
    EXPECT_TRUE(dm->ExisteFournisseurMemeIBAN(-1, kIban));
    // MemeCompte is given no account number; the search by IBAN just before it is what determines
    // the rows, so the two calls must stay together.
    EXPECT_EQ(dm->MemeCompte(QLatin1Char('F'), true).FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString(),
              QStringLiteral("RECHERCHE"));
    EXPECT_EQ(dm->RechercheFournisseurRMR(QStringLiteral("RECHERCHE"), 1, QString(), kIban), id);
    EXPECT_EQ(dm->RechercheFournisseurRMR(QStringLiteral("RECHERCHE"), 0, QString(), kIban), 0);

    base().Execute(QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NO_FACTURE, "
                                  "MANDAT_ID) VALUES (45001, '0750001A', %1, 'FA-12', NULL)")
                       .arg(id));
    // The comparison ignores case and trailing blanks, so "fa-12 " equals the stored FA-12. The
    // second argument is the liquidation being edited: 45001 does not clash with itself.
    EXPECT_FALSE(dm->NoFactureUnique(QStringLiteral("fa-12 "), 45002, id));
    EXPECT_TRUE(dm->NoFactureUnique(QStringLiteral("fa-12 "), 45001, id));
    EXPECT_TRUE(dm->FournisseurEnLiquidation(id));
    EXPECT_FALSE(dm->FournisseurEnEngagement(id));
    EXPECT_FALSE(dm->ExisteLiquidationMandatee(id));
    // The liquidation has a null MANDAT_ID, so there is no mandate left to transfer, and the bank
    // details may still change although the supplier can no longer be deleted.
    EXPECT_TRUE(dm->MandatsTransferes(id));
    EXPECT_FALSE(dm->supprimable(id, 1));
    base().Execute("DELETE FROM LIQUIDATIONS");
    EXPECT_TRUE(dm->supprimable(id, 1));
    // The base's own supplier cannot be deleted even though no liquidation names him.
    EXPECT_FALSE(dm->supprimable(dm->GetIdParNumero(QStringLiteral("00000A")), 1));
    // Found deletable, then another workstation's liquidation names him before the deletion: the
    // deletion's own check refuses it and the supplier stays.
    EXPECT_TRUE(dm->supprimable(id, 1));
    auto autre = TestDatabase::Instance().ConnectApp();
    autre->Execute(QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NO_FACTURE, "
                                  "MANDAT_ID) VALUES (45003, '0750001A', %1, 'FA-13', NULL)")
                       .arg(id));
    EXPECT_FALSE(dm->SupprimerFournisseur(id));
    EXPECT_EQ(dm->GetIdParNumero(code), id);
    base().Execute("DELETE FROM LIQUIDATIONS");
    EXPECT_TRUE(dm->SupprimerFournisseur(id));
    EXPECT_EQ(dm->GetIdParNumero(code), 0);
}

TEST_F(Fournisseurs, PayeesOnTheSameAccount) {
    TFournisseur f = nouveau(QStringLiteral("AVEC TIERS"));
    TTypeTiers t = tiers(QStringLiteral("TIERS A"));
    t.Iban = kIban;
    dm->Tiers.push_back(t);
    dm->Creer(f);
    // The first argument is the name of a payee to leave out. A single blank matches none, so
    // TIERS A is found; giving his own name hides him.
    EXPECT_TRUE(dm->ExisteTiersMemeRIB(QStringLiteral(" "), kRib));
    EXPECT_FALSE(dm->ExisteTiersMemeRIB(QStringLiteral("TIERS A"), kRib));
    EXPECT_TRUE(dm->ExisteTiersMemeIBAN(QStringLiteral(" "), kIban));
    EXPECT_TRUE(dm->ExisteTiersMemeIBAN(QStringLiteral("TIERS B"), kIban));
    EXPECT_EQ(dm->MemeCompte(QLatin1Char('T'), true).FieldByName(QStringLiteral("VILLE")).AsString(), QStringLiteral("LYON"));
}

}  // namespace

namespace {

// The demonstration base: every supplier's code is his number's, his bank details pass their checks,
// some share an account, and half have a payee.
TEST(DemoFournisseurs, CodesAndBankDetailsAreSound) {
    schema::CreateOptions o;
    o.demo = true;
    const QString nom = TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("demo_frs"), o);
    auto c = TestDatabase::Instance().ConnectAdmin();
    c->Execute(QStringLiteral("USE `%1`").arg(nom));
    auto q = db::OpenStatement(*c, QStringLiteral("SELECT FOURNISSEUR_ID, NUMERO, RIB, IBAN FROM FOURNISSEURS WHERE "
                                                  "FOURNISSEUR_ID BETWEEN 45001 AND 45300 ORDER BY FOURNISSEUR_ID"));
    int n = 0, avecRib = 0;
    // n is advanced in the loop header, so a supplier skipped by the continue below is still
    // counted and the total of 300 holds.
    for (q->First(); !q->Eof(); q->Next(), ++n) {
        // Demonstration ids start after 45000, so 45001 must bear the code of number 1 and 45300
        // that of number 300.
        const long long numero = q->FieldByName(QStringLiteral("FOURNISSEUR_ID")).AsLargeInt() - 45000;
        EXPECT_EQ(q->FieldByName(QStringLiteral("NUMERO")).AsString(), CodeFournisseur(numero));
        if (q->FieldByName(QStringLiteral("RIB")).IsNull()) continue;
        ++avecRib;
        EXPECT_TRUE(ControleCleRIB(q->FieldByName(QStringLiteral("RIB")).AsString())) << numero;
        EXPECT_TRUE(ControleIBAN(q->FieldByName(QStringLiteral("IBAN")).AsString(), true)) << numero;
    }
    EXPECT_EQ(n, 300);
    EXPECT_GT(avecRib, 250);
    EXPECT_GE(db::ScalarInteger(*c, QStringLiteral("SELECT COUNT(*) FROM (SELECT RIB FROM FOURNISSEURS WHERE RIB IS NOT "
                                                   "NULL GROUP BY RIB HAVING COUNT(*) > 1) x")),
              10);
    // DISTINCT counts suppliers, not links: one with two payees has two rows in RECOUVRE. The
    // exact figure requires the demonstration data to come out the same on each creation.
    EXPECT_EQ(db::ScalarInteger(*c, QStringLiteral("SELECT COUNT(DISTINCT FOURNISSEUR_ID) FROM RECOUVRE WHERE "
                                                   "FOURNISSEUR_ID BETWEEN 45001 AND 45300")),
              142);
}

}  // namespace
