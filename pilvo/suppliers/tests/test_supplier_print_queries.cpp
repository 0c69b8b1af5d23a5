// The supplier print's queries: each returns the rows of the supplier bound, in the current
// establishment only, in the print's order; a user restricted to a service sees no line of the other
// service, and lines without domain or activity stay; a mandated line that is re-imputed shows only
// once its re-imputation is certified or validated and not rejected.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/suppliers/suppliers.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::suppliers;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// The connection is opened on the first call and kept until the program ends, so the seeding, the
// clean-up and the reads of the users' restrictions all go through the same one.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// These tables are emptied completely, rows of other origin included, so the lists can only return
// what this fixture inserts. Tables whose other rows must survive do not belong here: vider()
// deletes from those by id.
const char* const kTables[] = {"ENGAGEMENT_IMPUTE", "ENGAGEMENTS",   "LIQUIDATIONS_IMPUTATIONS", "LIQUIDATIONS",
                               "REIMPUTATIONS",     "CERTIFICATS_REIMPUTATION", "REJETS",       "MANDATS",
                               "ORDRES_REVERSEMENT", "REVERSEMENTS", "BORDEREAUX",   "EUROS",
                               "RECOUVRE",          "TIERS",          "IMPUTATIONS",  "COMPTES",
                               "PROFILS_POUR_SERVICES", "ACCEDE"};

// Runs before the seeding as well as after the suite, so rows left by an interrupted run do not
// stand in the way of the fixed ids. A row seeded under a new id in one of the tables cleared by
// id has to be added to its DELETE, or it outlives the suite.
void vider() {
    auto& c = base();
    // The full tables go first because their rows name those deleted below: IMPUTATIONS points to
    // services, domains and activities, COMPTES to account references, ACCEDE to users and
    // profiles.
    for (const char* t : kTables) c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID IN (4701, 4702)");
    c.Execute("DELETE FROM SERVICES WHERE SERVICE_ID IN (4701, 4702)");
    c.Execute("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID IN (4701, 4702)");
    c.Execute("DELETE FROM DOMAINES WHERE DOMAINE_ID = 4701");
    c.Execute("DELETE FROM ACTIVITES WHERE ACTIVITE_ID = 4701");
    c.Execute("DELETE FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID = 4701");
    c.Execute("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID IN (4701, 4702)");
    c.Execute("DELETE FROM PROFILS WHERE PROFIL_ID = 4701");
}

// Suppliers 4701 (printed) and 4702 (the other one). Budget lines: 4701 service AP with domain,
// activity and account; 4702 service AP without domain, activity nor account; 4703 service ALO, which
// user 4701 (restricted to AP) may not see; user 4702 has no restriction.
class PrintQueries : public ::testing::Test {
  protected:
    // Runs once for the suite, so the tests share these rows and a test's additions stay for the
    // next one. The liquidations added by the mandated-lines test all carry a mandate, which keeps
    // them out of the lists of what still awaits one, whatever the order of the tests.
    static void SetUpTestSuite() {
        SeedEstablishments();
        vider();
        auto& c = base();
        c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES "
                  "(4701, '04701A', 'ALPHA BUREAU', 1), (4702, '04702B', 'BETA', 1)");
        c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
                  "(4701, '0750001A', 'AP', 'Activités pédagogiques'), (4702, '0750001A', 'ALO', 'Logement')");
        c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (4701, 4701, 'D'), "
                  "(4702, 4702, 'D')");
        c.Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE) VALUES (4701, '0750001A', 'DOM1')");
        c.Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE) VALUES (4701, '0750001A', 'ACT1')");
        c.Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO) VALUES (4701, '47001')");
        c.Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (4701, 4701, "
                  "'0750001A')");
        c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID) VALUES "
                  "(4701, 4701, 4701, 4701, 4701), (4702, 4701, NULL, NULL, NULL), (4703, 4702, NULL, NULL, NULL)");
        c.Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (4701, 'Gestion')");
        c.Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (4701, 'RESTREINT'), (4702, 'LIBRE')");
        // Both users have the same profile in the same establishment and differ only by the
        // restriction. Restriction 47 is the set of services listed under that id in
        // PROFILS_POUR_SERVICES, here service 4701 alone; NULL leaves the user unrestricted.
        c.Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_SERVICE_ID) VALUES "
                  "(4701, '0750001A', 4701, 47), (4702, '0750001A', 4701, NULL)");
        c.Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (47, 4701)");
        c.Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (4701, 'TIERS UN', 'PARIS'), "
                  "(4702, 'TIERS DEUX', 'LYON')");
        // Payee 4702 is linked to both suppliers with a different IBAN on each link, so a query
        // that matched the payee but not the supplier would show FR76C among the payees of
        // supplier 4701.
        c.Execute("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, IBAN) VALUES "
                  "(4701, 4701, 4, 'FR76A'), (4701, 4702, 1, 'FR76B'), (4702, 4702, 1, 'FR76C')");

        // Commitments: numbers 2 (two lines) and 1 awaiting liquidation; 3 wholly liquidated; one of
        // the other supplier and one of another establishment.
        c.Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NUMERO, "
                  "LIQUIDATION_TOTALE) VALUES (4701, '0750001A', 4701, 2, 'N'), (4702, '0750001A', 4701, 1, 'N'), "
                  "(4703, '0750001A', 4701, 3, 'O'), (4704, '0750001A', 4702, 4, 'N'), "
                  "(4705, '0750002B', 4701, 5, 'N')");
        // On commitment 2 the amount and the available amount differ (100 and 30, 50 and 40), so
        // the expected 30 and 40 prove that the list shows what is still available and not the
        // amount first committed.
        c.Execute("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES "
                  "(4701, 4701, 100, 30), (4701, 4703, 50, 40), (4702, 4702, 20, 20), (4703, 4701, 10, 0), "
                  "(4704, 4701, 10, 10), (4705, 4701, 10, 10)");

        // Liquidations awaiting a mandate: 2 (two lines, paid to payee 4701) and 1; 9 is mandated;
        // one of the other supplier and one of another establishment.
        c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, TIERS_ID, NUMERO, "
                  "ENGAGEMENT_ID, MANDAT_ID) VALUES (4701, '0750001A', 4701, 4701, 2, 4701, NULL), "
                  "(4702, '0750001A', 4701, NULL, 1, NULL, NULL), (4703, '0750001A', 4702, NULL, 3, NULL, NULL), "
                  "(4704, '0750002B', 4701, NULL, 4, NULL, NULL), (4705, '0750001A', 4701, NULL, 9, NULL, 4701)");
        // Each line has its own amount, so a row that should not be listed can be recognised: 14
        // comes from the other supplier, 15 from the other establishment and 16 from the mandated
        // liquidation.
        c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                  "MONTANT) VALUES (4701, 4701, 4701, 11), (4702, 4701, 4703, 12), (4703, 4702, 4702, 13), "
                  "(4704, 4703, 4701, 14), (4705, 4704, 4701, 15), (4706, 4705, 4701, 16)");
        // The mandate starts without a slip; the test of the mandated lines puts it on slip 2
        // itself.
        c.Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) VALUES "
                  "(4701, '0750001A', 1, NULL)");

        // Reversements: orders 2 and 1 on slip 1, a line of the hidden service, one of the other supplier.
        c.Execute("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES "
                  "(4701, '0750001A', 1, 'RV'), (4702, '0750001A', 2, 'MD'), (4703, '0750001A', 1, 'MD')");
        // Ids and numbers run in opposite directions (order 4701 is number 2, order 4702 is number
        // 1), so a list sorted by id instead of by number fails.
        c.Execute("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) "
                  "VALUES (4701, '0750001A', 2, 4701), (4702, '0750001A', 1, 4701)");
        // Amounts 5, 6 and 7 belong to the printed supplier, 7 being on the hidden service. 8 is
        // the other supplier's, on the same order 4702, and 9 is in the other establishment.
        c.Execute("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, "
                  "IMPUTATION_ID, ORDRE_REVERSEMENT_ID) VALUES (4701, '0750001A', 4701, 5, 4701, 4701), "
                  "(4702, '0750001A', 4701, 6, 4702, 4702), (4703, '0750001A', 4701, 7, 4703, 4702), "
                  "(4704, '0750001A', 4702, 8, 4701, 4702), (4705, '0750002B', 4701, 9, 4701, NULL)");
    }

    static void TearDownTestSuite() { vider(); }

    // Each test gets a new module, so the restrictions and statements set by one test do not carry
    // over to the next.
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmFournisseurs>(*state->dm, state->Context());
        scope = std::make_unique<ScopedMessageDialog>(box);
    }
    // The supplier module keeps a reference to the main module owned by the state, so it must be
    // destroyed before the state.
    void TearDown() override {
        scope.reset();
        dm.reset();
        state.reset();
    }

    // To be called before a history list is prepared: a module without restrictions shows no
    // budget line at all, and the lists would come back empty.
    void utilisateur(int id) {
        dm->SetRestrictions(TRestrictions::Charger(base(), id, QStringLiteral("0750001A")));
    }

    // The rows of a prepared query once the print binds the supplier: the columns joined by "/".
    static QStringList lignes(db::Query& q, std::int64_t fournisseur, const QStringList& colonnes) {
        // A history query must come back prepared but closed, since the supplier is bound
        // afterwards, once for each supplier printed.
        EXPECT_FALSE(q.Active()) << "the print opens it";
        q.ParamByName(QStringLiteral("FOURNISSEUR_ID")).SetAsInteger(fournisseur);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valeurs;
            // A column without value reads as an empty string and keeps its place between the
            // slashes: "1/AP///20.0000" is number 1, service AP, no domain, no account, amount 20.
            for (const QString& c : colonnes) valeurs << q.FieldByName(c).AsString();
            out << valeurs.join(QLatin1Char('/'));
        }
        // Closing leaves the query ready for another supplier to be bound; the end of the
        // mandated-lines test reopens it that way without preparing it again.
        q.Close();
        return out;
    }

    ScriptedMessageDialog box;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmFournisseurs> dm;
};

TEST_F(PrintQueries, PayeesOfTheBoundSupplierWithTheirPaymentMode) {
    // Unlike the history lists, this one is opened by the call itself, so it has to be closed
    // before the supplier is bound and opened again.
    dm->ListeTiersImpression();
    ASSERT_TRUE(dm->qrListeTiers.Active());
    EXPECT_TRUE(dm->qrListeTiers.IsEmpty()) << "no supplier bound yet";
    db::Query& q = dm->qrListeTiers;
    q.Close();
    q.ParamByName(QStringLiteral("FOURNISSEUR_ID")).SetAsInteger(4701);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString() + QLatin1Char('/') +
                   q.FieldByName(QStringLiteral("MODEPAIEMENT")).AsString() + QLatin1Char('/') +
                   q.FieldByName(QStringLiteral("IBAN")).AsString();
    // The rows are sorted here because this test checks which payees are returned, not the order
    // in which they come.
    out.sort();
    EXPECT_EQ(out, (QStringList{QStringLiteral("TIERS DEUX/1/FR76B"), QStringLiteral("TIERS UN/4/FR76A")}));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("LIBELLET")).AsString().isEmpty());
}

TEST_F(PrintQueries, HistoryOfTheSupplierInTheEstablishmentCutToTheUsersLines) {
    struct Cas {
        const char* nom;
        // A default argument is not part of a member function's type, so calls through this
        // pointer have to pass the flag explicitly; false asks for one supplier at a time.
        void (TdmFournisseurs::*preparer)(bool);
        // The queries are reference members of the module, and C++ has no pointer to a member of
        // reference type, hence a function returning the query.
        db::Query& (*requete)(TdmFournisseurs&);
        QStringList colonnes;
        QStringList restreint;  // user 4701: service AP only
        QStringList libre;      // user 4702
    };
    // Rows are compared in order, duplicates included. For example "2/AP/ACT1/TIERS UN/2/11.0000"
    // is liquidation 2, service AP, activity ACT1, its payee, commitment number 2 and amount 11.
    // Liquidation 1 has no activity, payee or commitment, hence the four slashes in a row before
    // 13.
    const Cas cas[] = {
        {"commitments awaiting liquidation, by number",
         &TdmFournisseurs::ListeEngagementsEnCours,
         [](TdmFournisseurs& d) -> db::Query& { return d.qrListeEngCours; },
         {QStringLiteral("NUMERO"), QStringLiteral("CODESERVICE"), QStringLiteral("CODEDOMAINE"),
          QStringLiteral("NUMEROCOMPTE"), QStringLiteral("MONTANT")},
         {QStringLiteral("1/AP///20.0000"), QStringLiteral("2/AP/DOM1/47001/30.0000")},
         {QStringLiteral("1/AP///20.0000"), QStringLiteral("2/AP/DOM1/47001/30.0000"), QStringLiteral("2/ALO///40.0000")}},
        {"liquidations awaiting a mandate, by number",
         &TdmFournisseurs::ListeLiquidationsEnCours,
         [](TdmFournisseurs& d) -> db::Query& { return d.qrListeLiqCours; },
         {QStringLiteral("NUMERO"), QStringLiteral("CODESERVICE"), QStringLiteral("CODEACTIVITE"),
          QStringLiteral("RAISONSOCIALETIERS"), QStringLiteral("NUMEROENGAGEMENT"), QStringLiteral("MONTANT")},
         {QStringLiteral("1/AP////13.0000"), QStringLiteral("2/AP/ACT1/TIERS UN/2/11.0000")},
         {QStringLiteral("1/AP////13.0000"), QStringLiteral("2/AP/ACT1/TIERS UN/2/11.0000"),
          QStringLiteral("2/ALO//TIERS UN/2/12.0000")}},
        {"reversements, by slip and order",
         &TdmFournisseurs::ListeReversements,
         [](TdmFournisseurs& d) -> db::Query& { return d.qrListeRev; },
         {QStringLiteral("NUMEROBORDEREAU"), QStringLiteral("NUMEROORDRE"), QStringLiteral("CODESERVICE"),
          QStringLiteral("MONTANT")},
         {QStringLiteral("1/1/AP/6.0000"), QStringLiteral("1/2/AP/5.0000")},
         {QStringLiteral("1/1/AP/6.0000"), QStringLiteral("1/1/ALO/7.0000"), QStringLiteral("1/2/AP/5.0000")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        utilisateur(4701);
        (dm.get()->*c.preparer)(false);
        EXPECT_EQ(lignes(c.requete(*dm), 4701, c.colonnes), c.restreint);
        // The same list is prepared again under the unrestricted user, so the rows gained can only
        // come from the restriction: the ALO line, in its place in the order.
        utilisateur(4702);
        (dm.get()->*c.preparer)(false);
        QStringList libre = lignes(c.requete(*dm), 4701, c.colonnes);
        EXPECT_EQ(libre, c.libre);
    }
}

TEST_F(PrintQueries, MandatedLinesBySlipAndMandateKeepSettledReimputationsOnly) {
    auto& c = base();
    // Liquidation 9 sits on mandate 1 of slip 2; liquidations 11 and 10 on mandates 3 and 7 of slip 1.
    c.Execute("UPDATE MANDATS SET BORDEREAU_ID = 4702 WHERE MANDAT_ID = 4701");
    // Mandate 4702 bears number 7 and mandate 4703 number 3, so ordering by id and ordering by
    // number give different results.
    c.Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) VALUES "
              "(4702, '0750001A', 7, 4703), (4703, '0750001A', 3, 4703)");
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, NUMERO, MANDAT_ID) VALUES "
              "(4706, '0750001A', 4701, 10, 4702), (4707, '0750001A', 4701, 11, 4703), "
              "(4708, '0750001A', 4702, 12, 4703)");
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
              "MONTANT) VALUES (4720, 4706, 4702, 20), (4721, 4707, 4701, 21), (4722, 4705, 4703, 22), "
              "(4723, 4708, 4701, 23)");
    c.Execute("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES "
              "(4701, '0750001A', 12)");
    c.Execute("INSERT INTO REJETS (REJET_ID, MOTIF) VALUES (4701, 'Pièce manquante')");

    // The number in ligne is used both as the id of the liquidation line and as the id of its
    // re-imputation, and the re-imputation number is derived from it; gardee tells whether the
    // list must show the line.
    struct Cas {
        const char* nom;
        int ligne;
        bool certificat, validee, rejetee, gardee;
    };
    const Cas cas[] = {
        {"being entered", 4710, false, false, false, false},
        {"certified", 4711, true, false, false, true},
        {"validated", 4712, false, true, false, true},
        {"certified then rejected", 4713, true, false, true, false},
        {"validated then rejected", 4714, false, true, true, false},
    };
    QStringList attendu{QStringLiteral("4721/1/3"), QStringLiteral("4720/1/7"), QStringLiteral("4706/2/1")};
    for (const Cas& k : cas) {
        // The five lines share liquidation 9, thus slip 2 and mandate 1, and differ only by the
        // state of their re-imputation: 6 taken away out of 16.
        db::Run(c, "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
                "MONTANT, MONTANT_REIMPUTE) VALUES (:id, 4705, 4701, 16, 6)",
                  {{QStringLiteral("id"), k.ligne}});
        db::Run(c, "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, LIQUIDATION_IMPUTATION_ID, "
                  "CERTIFICAT_REIMPUTATION_ID, DATE_VALIDATION, NUMERO, REJET_ID) VALUES "
                  "(:id, 1, :id, :cert, :date, :num, :rejet)",
                  {{QStringLiteral("id"), k.ligne},
                   {QStringLiteral("cert"), k.certificat ? db::Value(4701) : db::Value()},
                   {QStringLiteral("date"), k.validee ? db::Value(QDate(2024, 3, 1)) : db::Value()},
                   {QStringLiteral("num"), k.validee ? db::Value(k.ligne - 4700) : db::Value()},
                   {QStringLiteral("rejet"), k.rejetee ? db::Value(4701) : db::Value()}});
        if (k.gardee) attendu << QStringLiteral("%1/2/1").arg(k.ligne);
    }

    const QStringList colonnes{QStringLiteral("LIQUIDATION_IMPUTATION_ID"), QStringLiteral("NUMEROBORDEREAU"),
                               QStringLiteral("NUMEROMANDAT")};
    utilisateur(4701);
    dm->ListeLiquidationsMandatees();
    EXPECT_EQ(lignes(dm->qrListeLiqMandat, 4701, colonnes), attendu);
    for (const Cas& k : cas)
        EXPECT_EQ(attendu.contains(QStringLiteral("%1/2/1").arg(k.ligne)), k.gardee) << k.nom;

    // The line of the hidden service shows to a user without restriction, after the other lines of
    // its mandate in line order.
    utilisateur(4702);
    dm->ListeLiquidationsMandatees();
    attendu << QStringLiteral("4722/2/1");
    // The first two entries are on slip 1 and keep their mandate order. The others all end in
    // "/2/1" and have ids of four digits, so sorting them as text gives the line order: 4706,
    // 4711, 4712, 4722.
    std::sort(attendu.begin() + 2, attendu.end());
    EXPECT_EQ(lignes(dm->qrListeLiqMandat, 4701, colonnes), attendu);

    // What the print shows of a certified re-imputation: the amount taken away and what is left.
    db::Query& q = dm->qrListeLiqMandat;
    q.ParamByName(QStringLiteral("FOURNISSEUR_ID")).SetAsInteger(4701);
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("LIQUIDATION_IMPUTATION_ID"), db::Value(4711)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("REIMPUTATION_ID")).AsInteger(), 4711);
    // The amount taken away is shown as a negative, -6, and the effective amount is what remains
    // of the line: 16 - 6 = 10.
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("MONTANTREIMPUTATION")).AsFloat(), -6.0);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("MONTANT_EFFECTIF")).AsFloat(), 10.0);
    // 12 is the number of the certificate, whose id is 4701.
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMEROCERTIFICAT")).AsInteger(), 12);
    ASSERT_TRUE(q.Locate(QStringLiteral("LIQUIDATION_IMPUTATION_ID"), db::Value(4712)));
    // This 12 is the re-imputation's own number, 4712 - 4700. It equals the certificate number
    // above only by the choice of ids; the NULL certificate number checked next tells the two
    // columns apart.
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMEROREIMPUTATION")).AsInteger(), 12);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("NUMEROCERTIFICAT")).IsNull());
    q.Close();
}

}  // namespace
