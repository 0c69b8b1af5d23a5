// The business objects of payments, receivables, receipts and direct debits: loaded from the base,
// changed in memory, written back by state, with the state rule of each setter.
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include <functional>
#include <ostream>

#include "db/testing/test_database.h"
#include "framework/business_objects_direct_debits.h"
#include "framework/business_objects_payments.h"
#include "framework/business_objects_receipts.h"
#include "framework/business_objects_receivables.h"
#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/data_module.h"
#include "platform/db/statement.h"
#include "framework/transaction_guard.h"

using namespace qor;

namespace qor {
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TItemState. A failed comparison of states then prints, for instance, "state 2".
inline void PrintTo(TItemState s, std::ostream* os) {
    *os << "state " << int(s);
}
}  // namespace qor

namespace {

// Takes whole units, while Currency::fromRaw counts ten-thousandths: eur(40) matches a stored 40,
// and 45.5 is written fromRaw(455000).
Currency eur(std::int64_t units) {
    return Currency::fromUnits(units);
}

// Gives each test an open main module, published through SetDmMain, and message boxes that are
// scripted instead of shown. The fixture deletes no rows after a test. The tests below write to
// different tables, so they do not meet each other's data; a new test has to keep to that or clean
// up.
class Documents : public ::testing::Test {
  protected:
    // GoogleTest runs this once, before the first test of the suite. The establishment and
    // accounts 411 and 412 are shared by the tests, which refer to them by these keys and should
    // leave them unchanged.
    static void SetUpTestSuite() {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        c->Execute(
            QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, "
                           "VILLE, COMPTA_GENE) "
                           "VALUES ('0750001A', 1, '0750001A', 'LYCEE CONDORCET', 'PARIS', 'O')"));
        c->Execute(QStringLiteral(
            "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE) VALUES "
            "(411, '0750001A', '4111', 'Familles'), (412, '0750001A', '4112', 'Autres débiteurs')"));
    }
    // The lock name carries the name of the test database and is set before the connection is
    // opened. The module is published last, so code that reaches it through the global pointer
    // finds it already connected.
    void SetUp() override {
        dm = std::make_unique<TdmMain>();
        dm->SetLockName(QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name());
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        SetDmMain(dm.get());
    }
    // The global pointer is cleared before the module is destroyed; in the other order it would
    // point for a moment at a dead object.
    void TearDown() override {
        SetDmMain(nullptr);
        dm.reset();
    }

    std::unique_ptr<TdmMain> dm;
    ScriptedMessageDialog box;
    // Declared after the box it refers to: members are destroyed in reverse order, so the
    // installation ends while the box still exists.
    ScopedMessageDialog installed{box};
};

// Sorted by key, so positions in the payee list are predictable: for beneficiary 1, payee 11 is at
// index 0 and payee 12 at index 1. The caller owns the query; in a call such as Load(*payeesOf(1))
// the temporary lives until Load has returned.
std::unique_ptr<db::Query> payeesOf(std::int64_t beneficiary) {
    auto q =
        db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM DESTINATAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :b "
                                 "ORDER BY DESTINATAIRE_PAIEMENT_ID"),
                  {{QStringLiteral("b"), beneficiary}});
    q->First();
    return q;
}

}  // namespace

// A beneficiary and its payees: loaded (the last beneficiary row wins, "o " counts as SEPA), changed
// through their setters, saved by state and read back.
TEST_F(Documents, PaymentsLoadChangeAndSaveByState) {
    // The blanks around the number, the bank details and the establishment key matter: the checks
    // after loading expect them trimmed.
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, "
                       "NUMERO, RAISON_SOCIALE, "
                       "VILLE, RIB, SEPA, MODE_PAIEMENT_ID) VALUES (1, '0750001A ', ' 90001B ', 'PAPETERIE "
                       "MARTIN', 'PARIS', "
                       "' 30004000010000123456789 ', 'o ', 1), (2, '0750001A', '90002C', 'LIBRAIRIE DURAND', "
                       "'LYON', '', 'N', 4)"));
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, "
                       "BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, "
                       "MODE_PAIEMENT_ID, IBAN, SEPA) VALUES (11, 1, 'MARTIN SIEGE', 1, ' "
                       "FR7630004000010000123456789 ', 'O'), "
                       "(12, 1, 'MARTIN AGENCE', 4, '', 'N')"));

    TBeneficiaire b;
    // The query has no WHERE, so Load meets two rows and accepts both, the second replacing the
    // first. A caller who wants one beneficiary has to select it by key.
    b.Load(*db::OpenStatement(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT * FROM BENEFICIAIRES_PAIEMENTS ORDER BY BENEFICIAIRE_PAIEMENT_ID")));
    EXPECT_EQ(b.beneficiaire_paiement_id(), 2);  // the last row wins
    EXPECT_EQ(b.raison_sociale(), QStringLiteral("LIBRAIRIE DURAND"));
    // The same object is loaded again, and the values of beneficiary 2 are replaced by those of
    // beneficiary 1.
    b.Load(*db::OpenStatement(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT * FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 1")));
    // Loading must end in isUnchanged. From isNew, a later change would not show as isModified and
    // the save below would skip the town.
    EXPECT_EQ(b.Etat(), isUnchanged);
    EXPECT_EQ(b.numero(), QStringLiteral("90001B"));
    EXPECT_EQ(b.etablissement_id(), QStringLiteral("0750001A"));
    EXPECT_EQ(b.rib(), QStringLiteral("30004000010000123456789"));
    EXPECT_TRUE(b.SEPA());  // "o " trimmed and upper-cased
    b.Destinataires().Load(*payeesOf(1));
    ASSERT_EQ(b.Destinataires().Count(), 2);
    EXPECT_EQ(b.Destinataires().GetDestinataire(0).iban(), QStringLiteral("FR7630004000010000123456789"));
    EXPECT_TRUE(b.ExisteDestinataire(QStringLiteral("MARTIN AGENCE")));
    // Names are compared with their case, so the same payee typed in small letters counts as
    // absent.
    EXPECT_FALSE(b.ExisteDestinataire(QStringLiteral("martin agence")));

    // One step of the scenario. The function returns the object it touched, by reference, because
    // some steps act on the beneficiary and others on a payee, and the state is read from that
    // object.
    struct Change {
        const char* what;
        std::function<TItemUpdatable&()> apply;
        TItemState expected;
    };
    TDestinataires& payees = b.Destinataires();
    // The steps run in this order on the same beneficiary and payees, so an expected state depends
    // on the steps before it. Moving "town changed" to the top, for example, would leave the
    // beneficiary modified for the two steps expecting isUnchanged.
    const Change changes[] = {
        {"plain store on the beneficiary",
         [&]() -> TItemUpdatable& {
             // This setter stores the number without touching the state. A new number alone would
             // therefore not trigger a save by state, and the UPDATE below does not write it
             // either.
             b.Setnumero("90003D");
             return b;
         },
         isUnchanged},
        {"same town",
         [&]() -> TItemUpdatable& {
             // The setter compares before it stores: PARIS is the loaded town, so the state stays
             // as it was.
             b.Setville("PARIS");
             return b;
         },
         isUnchanged},
        {"town changed",
         [&]() -> TItemUpdatable& {
             b.Setville("VINCENNES");
             return b;
         },
         isModified},
        {"payee's mode changed",
         [&]() -> TItemUpdatable& {
             payees.GetDestinataire(0).Setmode_paiement_id(4);
             return payees.GetDestinataire(0);
         },
         isModified},
        {"payee ticked (plain)",
         [&]() -> TItemUpdatable& {
             payees.GetDestinataire(1).SetSelectionne(true);
             return payees.GetDestinataire(1);
         },
         isUnchanged},
        {"payee removed",
         [&]() -> TItemUpdatable& {
             // Removal only marks the payee. It keeps its index and its key, which the save needs
             // to issue the DELETE.
             payees.Supprimer(1);
             return payees.GetDestinataire(1);
         },
         isDeleted},
        {"payee added",
         [&]() -> TItemUpdatable& {
             // AddEtat returns the base type and static_cast checks nothing at run time, so this
             // holds only as long as the list creates TDestinataire objects. The setters that
             // follow leave the state at isNew, though the mode setter turned a loaded payee into
             // isModified.
             auto& d = static_cast<TDestinataire&>(payees.AddEtat(isNew));
             d.Setraison_sociale("MARTIN NORD");
             d.Setmode_paiement_id(1);
             return d;
         },
         isNew},
    };
    for (const Change& c : changes) EXPECT_EQ(c.apply().Etat(), c.expected) << c.what;
    // The current mode is now 4, while the initial one still gives the 1 read from the base.
    EXPECT_EQ(payees.GetDestinataire(0).ModePaiementIdInitial(), 1);  // the copy as loaded stays

    {
        // The beneficiary and its payees are written under one guard and confirmed by a single
        // Commit, after the last payee.
        TransactionGuard trans(*dm);
        if (b.Etat() == isModified)
            db::Run(TdmModeleModule::RequiredConnection(), 
                QStringLiteral("UPDATE BENEFICIAIRES_PAIEMENTS SET VILLE = :ville WHERE "
                               "BENEFICIAIRE_PAIEMENT_ID = :id"),
                {{QStringLiteral("ville"), b.ville()}, {QStringLiteral("id"), b.beneficiaire_paiement_id()}});
        // Count still includes the removed payee. Index 0 (payee 11) is updated, index 1 (payee
        // 12) deleted and index 2 inserted. The loop does not reset any state, so running it again
        // on the same objects would try to insert the new payee a second time.
        for (int i = 0; i < payees.Count(); ++i) {
            TDestinataire& d = payees.GetDestinataire(i);
            if (d.Etat() == isNew) {
                // The key has to be set before the INSERT, which reads it back from the payee. It
                // must also sort after 11 for MARTIN NORD to come second when the payees are read
                // again.
                d.Setdestinataire_paiement_id(dm->GetNewId());
                db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
                              "INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, "
                              "BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES (:id, :b, "
                              ":rs, :mode)"),
                          {{QStringLiteral("id"), d.destinataire_paiement_id()},
                           {QStringLiteral("b"), b.beneficiaire_paiement_id()},
                           {QStringLiteral("rs"), d.raison_sociale()},
                           {QStringLiteral("mode"), d.mode_paiement_id()}});
            } else if (d.Etat() == isModified) {
                db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("UPDATE DESTINATAIRES_PAIEMENTS SET MODE_PAIEMENT_ID = :mode WHERE "
                                         "DESTINATAIRE_PAIEMENT_ID = :id"),
                          {{QStringLiteral("mode"), d.mode_paiement_id()},
                           {QStringLiteral("id"), d.destinataire_paiement_id()}});
            } else if (d.Etat() == isDeleted) {
                db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
                              "DELETE FROM DESTINATAIRES_PAIEMENTS WHERE DESTINATAIRE_PAIEMENT_ID = :id"),
                          {{QStringLiteral("id"), d.destinataire_paiement_id()}});
            }
        }
        trans.Commit();
    }
    // A fresh object, so the values checked below can come only from the base and not from what
    // was left in memory.
    TBeneficiaire again;
    again.Load(*db::OpenStatement(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT * FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 1")));
    again.Destinataires().Load(*payeesOf(1));
    EXPECT_EQ(again.ville(), QStringLiteral("VINCENNES"));
    // Two payees loaded, one deleted and one inserted: two remain.
    ASSERT_EQ(again.Destinataires().Count(), 2);
    EXPECT_EQ(again.Destinataires().GetDestinataire(0).mode_paiement_id(), 4);
    EXPECT_EQ(again.Destinataires().GetDestinataire(1).raison_sociale(), QStringLiteral("MARTIN NORD"));
}

// Needs no database, as the number is worked out from the last one alone. Numbering starts at
// 90001, so 12 and -5 both lead there, while 90021 simply goes on to 90022. The letter depends on
// the remainder of the new number by 23. Remainder 22 gives Y and not V, so the letters are not
// the plain alphabet counted from A = 1.
TEST(BeneficiaryNumbers, NextNumberAndCheckLetter) {
    const struct {
        std::int64_t last;
        const char* next;
    } cases[] = {
        {12, "90001B"},     // 90001 mod 23 = 2
        {90000, "90001B"},  // the same
        {90021, "90022A"},  // remainder 0
        {90022, "90023A"},  // remainder 1 gives "A" too
        {90043, "90044Y"},  // remainder 22: "Z" is never used
        {-5, "90001B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBeneficiaire::NumeroSuivant(c.last), QString::fromLatin1(c.next)) << c.last;
}

// Covers the starting states that the scenario above does not reach, such as a setter called on a
// line already deleted.
TEST(PaymentLines, StateRulesOfTheSetters) {
    struct Case {
        const char* what;
        std::function<void(TLignePaiement&)> set;
        TItemState from, to;
    };
    // Plain setters leave the state alone. A comparing setter moves an unchanged line to
    // isModified when the value differs, and does the same to a deleted line, which is thereby no
    // longer marked for deletion. Mode 0 is what a fresh line already holds, so setting it changes
    // nothing. A new line stays new, otherwise a save by state would update a row that does not
    // exist yet.
    const Case cases[] = {
        {"key (plain)", [](TLignePaiement& l) { l.SetLIGNE_PAIEMENT_ID(8); }, isUnchanged, isUnchanged},
        {"order (plain)", [](TLignePaiement& l) { l.SetPAIEMENT_ID(3); }, isUnchanged, isUnchanged},
        {"amount", [](TLignePaiement& l) { l.SetMONTANT(eur(10)); }, isUnchanged, isModified},
        {"deferred", [](TLignePaiement& l) { l.SetDIFFERER("O"); }, isDeleted, isModified},
        {"same mode", [](TLignePaiement& l) { l.SetMODE_PAIEMENT_ID(0); }, isDeleted, isDeleted},
        {"new line", [](TLignePaiement& l) { l.SetRAISON_SOCIALE("POUR ORDRE"); }, isNew, isNew},
    };
    for (const Case& c : cases) {
        // A fresh line per case keeps the cases independent, unlike the payment steps above. The
        // state is forced first, then the setter under test runs.
        TLignePaiement line;
        line.SetEtat(c.from);
        c.set(line);
        EXPECT_EQ(line.Etat(), c.to) << c.what;
    }
}

// Versions typed by hand keep a null reception; a slip loads its orders, all sharing its establishment.
TEST_F(Documents, ReceivablesLoadAndSave) {
    TVersionCreance v;
    v.SetVersionCreanceID(dm->GetNewId());
    v.SetCreanceID(50);
    v.SetCompteCGID(411);
    v.SetNoVersion(1);
    // This is 123.4567: four decimals, so a rounding to cents on the way to the base or back would
    // show in the check below.
    v.SetMontantTotal(Currency::fromRaw(1234567));
    v.SetDebiteur(QStringLiteral("M. PETIT"));
    v.SetDateVersion(QDate(2024, 3, 1));
    v.SetInfoNumerique(-1);
    v.SetInfoTexte(QStringLiteral("N"));
    EXPECT_EQ(v.Etat(), isNew);  // plain setters only
    // Writes a version as it stands, taking it by const reference, so neither its key nor its
    // state changes. The caller opens the transaction. The reception is dereferenced only when
    // present; otherwise an empty db::Value is bound and the column becomes NULL.
    const auto insertVersion = [&](const TVersionCreance& ver) {
        db::Run(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, "
                           "RECEPTION_ID, NO_VERSION, MONTANT_TOTAL, DEBITEUR, DATE_VERSION, CONSTATATION, "
                           "INFO_NUMERIQUE, INFO_TEXTE) VALUES (:id, :creance, :compte, :reception, :no, "
                           ":montant, :debiteur, :date, :constat, :num, :texte)"),
            {{QStringLiteral("id"), ver.VERSION_CREANCE_ID()},
             {QStringLiteral("creance"), ver.CREANCE_ID()},
             {QStringLiteral("compte"), ver.COMPTE_CG_ID()},
             {QStringLiteral("reception"), ver.RECEPTION_ID() ? db::Value(*ver.RECEPTION_ID()) : db::Value()},
             {QStringLiteral("no"), ver.NO_VERSION()},
             {QStringLiteral("montant"), ver.MONTANT_TOTAL()},
             {QStringLiteral("debiteur"), ver.DEBITEUR()},
             {QStringLiteral("date"), ver.DATE_VERSION()},
             {QStringLiteral("constat"), ver.CONSTATATION()},
             {QStringLiteral("num"), ver.INFO_NUMERIQUE()},
             {QStringLiteral("texte"), ver.INFO_TEXTE()}});
    };
    {
        TransactionGuard trans(*dm);
        insertVersion(v);
        trans.Commit();
    }
    auto stored = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM VERSIONS_CREANCES WHERE CREANCE_ID = 50"));
    // Stops the test here if the row is missing, before its fields are read.
    ASSERT_EQ(stored->RecordCount(), 1);
    EXPECT_TRUE(stored->FieldByName(QStringLiteral("RECEPTION_ID")).IsNull());
    EXPECT_EQ(stored->FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency(), Currency::fromRaw(1234567));
    // CONSTATATION was not set above, so this is how the initial value of a fresh version is
    // stored.
    EXPECT_EQ(stored->FieldByName(QStringLiteral("CONSTATATION")).AsInteger(), -1);

    // The next version takes the next number; the same number twice is refused by the base.
    TVersionCreance next;
    next.SetVersionCreanceID(dm->GetNewId());
    next.SetCreanceID(50);
    next.SetCompteCGID(411);
    next.SetReceptionID(7);
    // The version key is new, but number 1 is already taken for receivable 50. The refusal
    // therefore cannot come from a repeated VERSION_CREANCE_ID.
    next.SetNoVersion(v.NO_VERSION());
    {
        // The insertion is expected to throw, so this block ends without a Commit.
        TransactionGuard trans(*dm);
        EXPECT_THROW(insertVersion(next), db::DbError);
    }

    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, TOTAL_REJETS, "
        "TOTAL_ANTERIEURS, "
        "TOTAL_NB_PIECES_ANTERIEURS, DATE_EDITION) VALUES (5, '0750001A', 12, 'OR ', 10, 2500.5, 14, "
        "'2024-02-10')"));
    // The two orders carry different accounts, 411 and 412, which shows below that the account is
    // read per order and not shared like the establishment.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "INSERT INTO ORDRES_RECOUVREMENT (ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO, "
        "MONTANT, "
        "COMPTE_CG_ID, DEBITEUR, VILLE) VALUES (61, '0750001A', 5, 1, 120.5, 411, 'M. PETIT', 'PARIS'), "
        "(62, '0750001A', 5, 2, 80, 412, 'Mme ROUX', 'LYON')"));
    // One statement serves the three loads below; sorted by number, it puts order 61 before order
    // 62.
    const QString ordersSql =
        QStringLiteral("SELECT * FROM ORDRES_RECOUVREMENT WHERE BORDEREAU_ID = :b ORDER BY NUMERO");
    TBordereau slip;
    slip.SetID(QStringLiteral("5"));
    ASSERT_TRUE(slip.Load(*db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM BORDEREAUX WHERE BORDEREAU_ID = 5"))));
    // The name is not a column of the slip: it comes from the row of ETABLISSEMENTS that the
    // slip's establishment key designates.
    EXPECT_EQ(slip.Etablissement().PATRONYME, QStringLiteral("LYCEE CONDORCET"));
    EXPECT_EQ(slip.ORIGINE(), QStringLiteral("OR "));  // blanks kept
    EXPECT_EQ(slip.TOTAL_ANTERIEURS(), Currency::fromRaw(25005000));
    ASSERT_TRUE(slip.LoadOrdres(*db::OpenStatement(TdmModeleModule::RequiredConnection(), ordersSql, {{QStringLiteral("b"), 5}})));
    ASSERT_EQ(slip.Ordres().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TOrdreRecouvrement& o = slip.Ordres().Ordre(i);
        // Compares addresses, not contents: a copy of the establishment with equal fields would
        // fail here.
        EXPECT_EQ(o.Etablissement(), &slip.Etablissement());  // the very object of the slip
        EXPECT_EQ(o.BordereauID(), 5);
        // Unlike a loaded beneficiary, a loaded order stays isNew. Code saving by state must not
        // take these orders for rows still to be inserted.
        EXPECT_EQ(o.Etat(), isNew);
    }
    // The account column is numeric, but the object gives its key as text.
    EXPECT_EQ(slip.Ordres().Ordre(1).CompteCG()->ID(), QStringLiteral("412"));
    EXPECT_EQ(slip.Ordres().Ordre(0).MONTANT(), Currency::fromRaw(1205000));

    // A slip without a key makes LoadOrdres return false, yet the list is not left empty: it holds
    // order 61, stopped before its account was set. The caller has to test the result, since a
    // count of 1 proves nothing.
    TBordereau noKey;
    EXPECT_FALSE(noKey.LoadOrdres(*db::OpenStatement(TdmModeleModule::RequiredConnection(), ordersSql, {{QStringLiteral("b"), 5}})));
    ASSERT_EQ(noKey.Ordres().Count(), 1);  // the first order, holding only its key
    EXPECT_EQ(noKey.Ordres().Ordre(0).ID(), QStringLiteral("61"));
    EXPECT_EQ(noKey.Ordres().Ordre(0).CompteCG(), nullptr);
    // With no row to read, the missing key causes no failure: the result is true and the order
    // left by the previous call is gone. True thus does not mean that orders were found.
    EXPECT_TRUE(noKey.LoadOrdres(*db::OpenStatement(TdmModeleModule::RequiredConnection(), ordersSql, {{QStringLiteral("b"), 99}})));
    EXPECT_EQ(noKey.Ordres().Count(), 0);
    // For the slip itself, unlike its orders, an empty result is a failure.
    EXPECT_FALSE(noKey.Load(*db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM BORDEREAUX WHERE BORDEREAU_ID = 99"))));

    // An order created on its own comes with a slip, an establishment and an account, in contrast
    // to the half-loaded order above, whose account is null. The ASSERT checks stop the test
    // before the account is dereferenced.
    auto own = TOrdreRecouvrement::Create();
    ASSERT_NE(own->Bordereau(), nullptr);
    ASSERT_NE(own->Etablissement(), nullptr);
    ASSERT_NE(own->CompteCG(), nullptr);
    EXPECT_NE(own->CompteCG()->Fonctions(), nullptr);
}

// A receipt line keeps the values as loaded while its current ones change.
TEST_F(Documents, ReceiptLinesLoadChangeAndSave) {
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, "
                       "CREANCE_ID, COMPTE_CG_ID, MONTANT, REFERENCE, RECETTE_EXTERNE, OLDETAB) VALUES "
                       "(71, 9, 50, 411, 45.5, 'Chèque 12', 'O', '0750002B')"));
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = 71"));
    // As a receipts data module fills a line: the current values, the copies as loaded, then unchanged.
    TLigneEncaissement line;
    line.SetLigneEncaissementID(q->FieldByName(QStringLiteral("LIGNE_ENCAISSEMENT_ID")).AsLargeInt());
    line.SetEncaissementID(q->FieldByName(QStringLiteral("ENCAISSEMENT_COMPTABLE_ID")).AsLargeInt());
    line.SetCreanceID(q->FieldByName(QStringLiteral("CREANCE_ID")).AsLargeInt());
    line.SetCreancePourOrdreID(line.CREANCE_ID());
    line.SetCompteCGID(q->FieldByName(QStringLiteral("COMPTE_CG_ID")).AsLargeInt());
    line.SetMontant(q->FieldByName(QStringLiteral("MONTANT")).AsCurrency());
    line.SetMontantAffecte(line.MONTANT());
    // The text is compared with "O" exactly, so a small "o" would read as false here, whereas the
    // SEPA flag of a beneficiary accepts it.
    line.SetRecetteExterne(q->FieldByName(QStringLiteral("RECETTE_EXTERNE")).AsString() ==
                           QLatin1String("O"));
    line.SetReference(q->FieldByName(QStringLiteral("REFERENCE")).AsString());
    line.SetAncienEtab(q->FieldByName(QStringLiteral("OLDETAB")).AsString());
    // The copies are taken from the line itself, so the current values must already be set and not
    // yet altered.
    line.SetCreanceIDInitial(line.CREANCE_ID());
    line.SetCompteCGIDInitial(line.COMPTE_CG_ID());
    line.SetMontantInitial(line.MONTANT());
    EXPECT_EQ(line.Etat(), isNew);  // a new line stays new whatever is set
    // Comes last: had the line been unchanged during the filling, the comparing setters would have
    // turned it into isModified before the user touched anything.
    line.SetEtat(isUnchanged);

    struct Case {
        const char* what;
        std::function<void(TLigneEncaissement&)> set;
        TItemState expected;
    };
    const Case cases[] = {
        {"same amount", [](TLigneEncaissement& l) { l.SetMontant(Currency::fromRaw(455000)); }, isUnchanged},
        {"copy as loaded (plain)", [](TLigneEncaissement& l) { l.SetMontantInitial(eur(1)); }, isUnchanged},
        {"verified", [](TLigneEncaissement& l) { l.SetVerifie(true); }, isModified},
    };
    for (const Case& c : cases) {
        TLigneEncaissement l;
        // The amount is set while the line is still new, then the state is forced. "Same amount"
        // thus finds 45.5 already in place and must change nothing.
        l.SetMontant(Currency::fromRaw(455000));
        l.SetEtat(isUnchanged);
        c.set(l);
        EXPECT_EQ(l.Etat(), c.expected) << c.what;
    }

    // The amount goes from 45.5 to 40 and the receivable from 50 to 51; the initial copies keep
    // 45.5 and 50.
    line.SetMontant(eur(40));
    line.SetCreanceID(51);
    EXPECT_EQ(line.Etat(), isModified);
    EXPECT_EQ(line.MontantInitial(), Currency::fromRaw(455000));
    EXPECT_EQ(line.CreanceIDInitial(), 50);
    {
        TransactionGuard trans(*dm);
        // The WHERE names the values as loaded, 50 and 45.5, beside the key. A row altered since
        // the loading would match nothing and be left as it is. Binding the current values there
        // instead would look for 51 and 40 and find no row.
        if (line.Etat() == isModified)
            db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET MONTANT = :m, CREANCE_ID = :c WHERE "
                                     "LIGNE_ENCAISSEMENT_ID = :id AND CREANCE_ID = :c0 AND MONTANT = :m0"),
                      {{QStringLiteral("m"), line.MONTANT()},
                       {QStringLiteral("c"), line.CREANCE_ID()},
                       {QStringLiteral("id"), line.LIGNE_ENCAISSEMENT_ID()},
                       {QStringLiteral("c0"), line.CreanceIDInitial()},
                       {QStringLiteral("m0"), line.MontantInitial()}});
        trans.Commit();
    }
    // Searching by the new amount and reading the receivable shows that both changes reached the
    // same row.
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT CREANCE_ID FROM LIGNES_ENCAISSEMENTS WHERE MONTANT = 40")),
              51);
}

// Debtors, tariffs, qualities and categories read from the base, then looked up.
TEST_F(Documents, DirectDebitLookUps) {
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, "
                       "AVANCES_EX_ANT) VALUES (81, '0750001A', 'D0081', 'LEROY', 'Anne', 12.5)"));
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO QUALITES_ELEVES (QUALITE_ELEVE_ID, LIBELLE_LONG) VALUES "
                       "('DP', 'Demi-pensionnaire'), ('IN', 'Interne')"));
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, CODE, LIBELLE, DEFAUT) VALUES "
                       "(1, 'T1', 'Tranche 1', 'O'), (2, 'T2', 'Tranche 2', 'N')"));
    // Tariffs 91 and 93 share quality DP and category 1 but belong to different establishments.
    // The load below does not filter on the establishment, so both enter the list.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "INSERT INTO TARIFS_PRELEVEMENTS (TARIF_PRELEVEMENT_ID, ETABLISSEMENT_ID, "
        "QUALITE_ELEVE_ID, CATEGORIE_REVENU_ID, MONTANT) VALUES (91, '0750001A', 'DP', 1, 150), "
        "(92, '0750001A', 'DP', 2, 180), (93, '0750002B', 'DP', 1, 999), "
        "(94, '0750001A', 'IN', 2, 420)"));

    auto d = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM DEBITEURS"));
    TDebiteur debiteur(d->FieldByName(QStringLiteral("DEBITEUR_ID")).AsLargeInt(),
                       d->FieldByName(QStringLiteral("NUMERO")).AsString(),
                       d->FieldByName(QStringLiteral("AVANCES_EX_ANT")).AsCurrency(),
                       d->FieldByName(QStringLiteral("PRENOM")).AsString(),
                       d->FieldByName(QStringLiteral("NOM")).AsString());
    EXPECT_EQ(debiteur.ID(), QStringLiteral("81"));
    // Building a debtor from values leaves it isNew, even though its row already exists in the
    // base.
    EXPECT_EQ(debiteur.Etat(), isNew);
    EXPECT_EQ(debiteur.AVANCES_EX_ANT(), Currency::fromRaw(125000));
    EXPECT_EQ(debiteur.PRENOM(), QStringLiteral("Anne"));

    TTarifsPrelev tarifs;
    // The sort decides the result: the lookup returns the first match, so tariff 91 at 150 has to
    // precede tariff 93 at 999.
    auto t = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM TARIFS_PRELEVEMENTS ORDER BY TARIF_PRELEVEMENT_ID"));
    for (t->First(); !t->Eof(); t->Next())
        tarifs.Add({t->FieldByName(QStringLiteral("TARIF_PRELEVEMENT_ID")).AsLargeInt(),
                    t->FieldByName(QStringLiteral("QUALITE_ELEVE_ID")).AsString(),
                    t->FieldByName(QStringLiteral("CATEGORIE_REVENU_ID")).AsInteger(),
                    t->FieldByName(QStringLiteral("MONTANT")).AsCurrency()});
    TQualites qualites;
    auto ql = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM QUALITES_ELEVES ORDER BY QUALITE_ELEVE_ID"));
    // Fields(0) relies on the key being the first column of the table, since the statement selects
    // *. The same holds for the categories below.
    for (ql->First(); !ql->Eof(); ql->Next())
        qualites.Add({ql->Fields(0).AsString(), ql->FieldByName(QStringLiteral("LIBELLE_LONG")).AsString()});
    TCategories categories;
    auto cl = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM CATEGORIES_REVENUS ORDER BY CATEGORIE_REVENU_ID"));
    for (cl->First(); !cl->Eof(); cl->Next())
        categories.Add({cl->Fields(0).AsInteger(), cl->FieldByName(QStringLiteral("CODE")).AsString(),
                        cl->FieldByName(QStringLiteral("LIBELLE")).AsString()});

    // Quality and category must both match: IN exists in category 2 only, so IN with 1 finds
    // nothing. A missing tariff gives key -1 and amount 0; the key is what tells it from a tariff
    // of zero.
    const struct {
        const char* qualite;
        int categorie;
        std::int64_t tarif;
        std::int64_t montant;
    } cases[] = {
        {"DP", 1, 91, 150},  // two tariffs: the first one in the list
        {"DP", 2, 92, 180},
        {"IN", 1, -1, 0},  // none
        {"dp", 1, -1, 0},  // the quality is compared exactly
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tarifs.GetTarifID(QString::fromLatin1(c.qualite), c.categorie), c.tarif) << c.qualite;
        EXPECT_EQ(tarifs.GetMontant(QString::fromLatin1(c.qualite), c.categorie), eur(c.montant))
            << c.qualite;
    }
    // The result is a position in the list, here in key order: DP is 0 and IN is 1.
    EXPECT_EQ(qualites.IndexOfID(QStringLiteral("IN")), 1);
    EXPECT_EQ(qualites.IndexOfID(QStringLiteral("in")), -1);
    EXPECT_EQ(qualites.GetLibelle(QStringLiteral("DP")), QStringLiteral("DP - Demi-pensionnaire"));
    EXPECT_EQ(qualites.GetLibelle(QStringLiteral("XX")), QString());
    // The argument is the category's key, not its position: key 2 is at index 1.
    EXPECT_EQ(categories.GetLibelle(2), QStringLiteral("T2 - Tranche 2"));
    EXPECT_EQ(categories.IndexOfID(3), -1);
    // The list holds two categories. An index out of range throws, so a -1 from IndexOfID has to
    // be tested before it is used as an index.
    EXPECT_THROW(categories.Items(5), EListError);
}
