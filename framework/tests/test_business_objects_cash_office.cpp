// The cash-office authorisation and its parts, accounts, means of payment and natures: loaded from
// the base, changed in memory, written back by state; the state rules of their setters; the surety and
// indemnity scale; the searches over the means of payment.
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include <functional>
#include <ostream>

#include "db/testing/test_database.h"
#include "framework/business_objects_cash_office.h"
#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/data_module.h"
#include "platform/db/statement.h"
#include "framework/transaction_guard.h"

using namespace qor;

namespace qor {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of TItemState. A failed comparison of states then shows the number of each enumerator, as in
// "state 2".
inline void PrintTo(TItemState s, std::ostream* os) {
    *os << "state " << int(s);
}
}  // namespace qor

namespace {

Currency eur(std::int64_t units) {
    return Currency::fromUnits(units);
}
// A date that is not set goes to the base as null.
db::Value dateOrNull(const QDate& d) {
    return d.isValid() ? db::Value(d) : db::Value();
}

// One authorisation of the agency with its régisseur (no deputy), a deposit account, both parts, three
// means of payment on three accounts and one nature of each kind.
//   accounts  101 "5311" cash (CAISS), 102 "5151" treasury deposit (DEPTR), 103 "5111" cheques (CHEQB, BORD),
//             104 "5112" bank cards (CBR), which no means uses yet
class CashOffice : public ::testing::Test {
  protected:
    // Runs once for the whole suite. SetUp does not empty these tables, so a test that changed the
    // establishment, the deposit account or the accounts would pass its change on to the tests
    // after it.
    static void SetUpTestSuite() {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        c->Execute(
            QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, "
                           "VILLE, COMPTA_GENE) "
                           "VALUES ('0750001A', 1, '0750001A', 'LYCEE CONDORCET', 'PARIS', 'O')"));
        c->Execute(QStringLiteral(
            "INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, LIBELLE, TENEUR, "
            "ACCORD_TPG, "
            "CCP_TRESOR, MONTANT_MAX, IBAN, BIC) VALUES (20, '0750001A', '10071750000000100200300', "
            "'TRESOR REGIE', 'DRFIP PARIS', 'O', 'T', 3000, 'FR7610071750000000100200300', 'TRPUFRP1')"));
        c->Execute(QStringLiteral(
            "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
            "VALUES (101, '0750001A', 78, '5311', 'Caisse'), (102, '0750001A', 77, '5151', 'Compte au "
            "Trésor'), "
            "(103, '0750001A', 74, '5111', 'Chèques à encaisser'), (104, '0750001A', 75, '5112', 'Cartes "
            "bancaires')"));
        // IGNORE lets the insert pass over pairs the base already holds. Reference 74 gets two
        // functions on purpose: account 103 then comes back as two joined rows, which the loading
        // of the means has to fold into one.
        c->Execute(QStringLiteral(
            "INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (78, 'CAISS'), "
            "(77, 'DEPTR'), (74, 'CHEQB'), (74, 'BORD'), (75, 'CBR')"));
    }

    void SetUp() override {
        // The authorisation is written again before each test: the tests change it.
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        // The order goes from the dependent rows to the rows they name: natures, means and both
        // parts carry the key of the authorisation, and the authorisation carries the key of its
        // régisseur. The scale is emptied too, so a test that needs brackets inserts its own.
        for (const char* table :
             {"NATURES_DEPENSES", "NATURES_RECETTES", "MOYENS_REGLEMENT", "HABILITATIONS_REGIES_AVANCES",
              "HABILITATIONS_REGIES_RECETTES", "HABILITATIONS_REGIES", "REGISSEURS", "CAUTION_INDEMNITE"})
            c->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        // The blanks after the name are deliberate: the loading test expects "MARTIN" without
        // them. The object of the authorisation below is padded for the same reason.
        c->Execute(QStringLiteral(
            "INSERT INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) VALUES (7, 'MARTIN   ', 'Adjoint ')"));
        // No deputy and no previous régisseur are given, so those keys stay null and the outer
        // joins of authorisationRow are put to use. The type RRA makes the authorisation a mixed
        // one, with a receipts part and an advances part.
        c->Execute(
            QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, "
                           "TYPE_HABILITATION_ID, "
                           "COMPTE_DEPOT_ID, REGISSEUR_ID, NUMERO, DUREE, DATE_DEB_HABILITATION, "
                           "DATE_FIN_HABILITATION, OBJET, "
                           "DATE_HABILITATION, INDEMNITE, CAUTION) VALUES (1, '0750001A', 'RRA', 20, 7, 3, "
                           "90, '2024-01-01', "
                           "'2024-03-31', 'Cantine  ', '2023-12-15', 110, 300)"));
        c->Execute(
            QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, "
                           "COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, "
                           "PERIODICITE_JUSTIF, ENCAISSE_MAX, FONDS_CAISSE_MAX, RECETTES_MENSUELLES) VALUES "
                           "(1, 101, 102, 30, 1500, 150, 4000)"));
        c->Execute(QStringLiteral(
            "INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
            "COMPTE_SUIVI_ID, "
            "PERIODICITE_JUSTIFS, DEPENSES_MENSUELLES, AVANCE) VALUES (1, 101, 103, 15, 800, 1200)"));
        // One means of each type, so that applying the type RR meets three situations: 11 (RRA) is
        // converted to RR, 12 (RA) is deleted and 13 (RR) survives.
        c->Execute(QStringLiteral(
            "INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, "
            "LIBELLE, UTILISABLE, AVANCE_RECETTE, NB_CHEQUES_BORDEREAU) VALUES "
            "(11, 1, 101, 'ESP', 'Espèces', 'O', 'RRA', 0), (12, 1, 102, 'DEP', 'Dépôt Trésor', 'O', 'RA', "
            "0), "
            "(13, 1, 103, 'CHQ', 'Chèques', 'O', 'RR', 30)"));
        c->Execute(QStringLiteral(
            "INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, "
            "LIBELLE) VALUES (21, 1, 101, 'REP', 'Repas')"));
        c->Execute(QStringLiteral(
            "INSERT INTO NATURES_DEPENSES (NATURE_DEPENSE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, "
            "LIBELLE, MONTANT_MAX) VALUES (31, 1, 101, 'FOU', 'Fournitures', 250)"));

        // The lock name contains the name of the test base, so that runs on different bases use
        // different locks, and it is set before the connection opens. SetDmMain receives a bare
        // pointer: the fixture keeps the ownership.
        dm = std::make_unique<TdmMain>();
        dm->SetLockName(QStringLiteral("qor_journal_") + qor::testing::TestDatabase::Instance().Name());
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        SetDmMain(dm.get());
    }
    void TearDown() override {
        // The global pointer is cleared before the module is destroyed, so that it does not point
        // at a dead object between two tests.
        SetDmMain(nullptr);
        dm.reset();
    }

    // The single row that THabilVavuv::Load expects. REGISSEURS is joined three times, and the
    // aliases RNOM, RSUPLNOM and RPRECNOM keep the holder, the deputy and the predecessor apart.
    // Outer joins keep the row when one of these is missing; the inner join requires a known type.
    // An unknown key, such as 99, gives no row.
    static std::unique_ptr<db::Query> authorisationRow(int id) {
        return db::OpenStatement(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("SELECT H.*, TH.LIBELLE AS TH_LIBELLE, CD.RIB, CD.LIBELLE, CD.CCP_TRESOR, "
                           "CD.MONTANT_MAX, CD.TENEUR, CD.ACCORD_TPG, CD.IBAN, CD.BIC, "
                           "R.NOM AS RNOM, R.GRADE AS RGRADE, S.NOM AS RSUPLNOM, S.GRADE AS RSUPLGRADE, "
                           "P.NOM AS RPRECNOM, P.GRADE AS RPRECGRADE "
                           "FROM HABILITATIONS_REGIES H "
                           "JOIN TYPE_HABILITATIONS TH ON TH.TYPE_HABILITATION_ID = H.TYPE_HABILITATION_ID "
                           "LEFT JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = H.COMPTE_DEPOT_ID "
                           "LEFT JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
                           "LEFT JOIN REGISSEURS S ON S.REGISSEUR_ID = H.REGISSEUR_SUPPLEANT_ID "
                           "LEFT JOIN REGISSEURS P ON P.REGISSEUR_ID = H.REGISSEUR_PRECEDENT_ID "
                           "WHERE H.HABILITATION_VAVUV_ID = :id"),
            {{QStringLiteral("id"), id}});
    }
    // Gives one row per means and function, so a means on account 103 comes twice, with BORD and
    // then CHEQB. Sorting by account keeps those rows together and also fixes the positions the
    // tests rely on: 0 is account 101, 1 is account 102, 2 is account 103. The outer join keeps a
    // means whose account has no function.
    static std::unique_ptr<db::Query> meansRows(int id) {
        return db::OpenStatement(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("SELECT M.*, C.NUMERO AS NUMERO_CG, C.LIBELLE AS LIBELLE_CG, F.FONCTION_ID "
                           "FROM MOYENS_REGLEMENT M JOIN COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID "
                           "LEFT JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                           "WHERE M.HABILITATION_VAVUV_ID = :id ORDER BY M.COMPTE_CG_ID, F.FONCTION_ID"),
            {{QStringLiteral("id"), id}});
    }
    // A table or column name cannot be a bound parameter, so both are placed in the text; pass
    // constants here. There is no filter on the authorisation: the result holds the natures of the
    // whole table, which is enough while the fixture has one authorisation.
    static std::unique_ptr<db::Query> natureRows(const char* table, const char* key) {
        return db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT N.*, C.NUMERO AS NUMERO_CG, C.LIBELLE AS LIBELLE_CG, "
                                        "'' AS AUTORISATION_ID FROM %1 N "
                                        "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID ORDER BY N.%2")
                             .arg(QLatin1String(table), QLatin1String(key)));
    }

    // Loads authorisation 1 as the authorisation windows do.
    static std::unique_ptr<THabilVavuv> load() {
        // Each query below is a temporary that lives until the end of its statement, so it is
        // still open while the Load it feeds reads from it. The calls follow the structure of the
        // object: its own row, then its two parts, then its lists.
        auto h = std::make_unique<THabilVavuv>();
        h->Load(*authorisationRow(1));
        h->LoadVavuvRecette(
            *db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM HABILITATIONS_REGIES_RECETTES WHERE "
                                      "HABILITATION_VAVUV_ID = 1")));
        // The fixture's advances part names no service. With an inner join the query would return
        // no row and the part would stay empty.
        h->LoadVavuvAvance(*db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral(
            "SELECT A.*, SR.CODE AS SERVICE_CODE FROM HABILITATIONS_REGIES_AVANCES A "
            "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = A.SERVICE_REFERENCE_ID "
            "WHERE A.HABILITATION_VAVUV_ID = 1")));
        h->MoyenReglements().Load(*meansRows(1));
        h->NaturesRecettes().Load(*natureRows("NATURES_RECETTES", "NATURE_RECETTE_ID"));
        h->NaturesDepenses().Load(*natureRows("NATURES_DEPENSES", "NATURE_DEPENSE_ID"));
        return h;
    }

    // What an authorisation data module does with the states: the authorisation's own row when it
    // changed, then each means inserted, updated or deleted.
    void save(THabilVavuv& h) {
        // The authorisation and its means are written in one transaction. An exception from any
        // statement leaves the function before Commit is reached.
        TransactionGuard trans(*dm);
        // An authorisation that is new or deleted is not written here, and neither are the
        // receipts and advances parts or the natures. A changed RECETTES_MENSUELLES therefore
        // stays in memory and would not be found by a reload.
        if (h.Etat() == isModified)
            db::Run(TdmModeleModule::RequiredConnection(), 
                QStringLiteral("UPDATE HABILITATIONS_REGIES SET OBJET = :objet, DUREE = :duree, "
                               "DATE_DEB_HABILITATION = :deb, DATE_FIN_HABILITATION = :fin, CAUTION = :cau, "
                               "INDEMNITE = :ind WHERE HABILITATION_VAVUV_ID = :id"),
                {{QStringLiteral("objet"), h.OBJET()},
                 {QStringLiteral("duree"), h.GetDuree()},
                 {QStringLiteral("deb"), dateOrNull(h.DATE_DEB_HABILITATION())},
                 {QStringLiteral("fin"), dateOrNull(h.DATE_FIN_HABILITATION())},
                 {QStringLiteral("cau"), h.GetCaution()},
                 {QStringLiteral("ind"), h.GetIndemnite()},
                 {QStringLiteral("id"), h.ID()}});
        TMoyenReglements& means = h.MoyenReglements();
        // Goes through the deleted means as well: a loaded means that is deleted stays in the list
        // with its state, and that state is what triggers the DELETE.
        for (int i = 0; i < means.Count(); ++i) {
            TMoyenReglement& m = means.Moyen(i);
            // Built before the switch, hence with the key the means has on entry. The insert gives
            // the means another key and so has to read m.ID() again.
            const db::NamedValue id{QStringLiteral("id"), m.ID()};
            // The values shared by the insert and the update. Each branch works on the copy and
            // adds the names that its own statement uses; the delete needs the key alone.
            const db::NamedValues fields{{QStringLiteral("code"), m.CODE()},
                                     {QStringLiteral("libelle"), m.LIBELLE()},
                                     {QStringLiteral("util"), m.UTILISABLE()},
                                     {QStringLiteral("type"), m.AVANCE_RECETTE()}};
            db::NamedValues all = fields;
            switch (m.Etat()) {
                case isNew:
                    // The key is drawn by the program and stored in the means before the INSERT,
                    // so the object and its row carry the same one.
                    m.SetID(QString::number(dm->GetNewId()));
                    all.push_back({QStringLiteral("id"), m.ID()});
                    all.push_back({QStringLiteral("h"), h.ID()});
                    // The account is written on insertion and is absent from the UPDATE below: a
                    // means already in the base keeps its COMPTE_CG_ID whatever the object says.
                    all.push_back({QStringLiteral("compte"), m.Compte()->ID()});
                    db::Run(TdmModeleModule::RequiredConnection(), 
                        QStringLiteral("INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, "
                                       "HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, UTILISABLE, "
                                       "AVANCE_RECETTE) VALUES (:id, :h, :compte, :code, :libelle, :util, "
                                       ":type)"),
                        all);
                    break;
                case isModified:
                    all.push_back(id);
                    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("UPDATE MOYENS_REGLEMENT SET CODE = :code, LIBELLE = :libelle, "
                                             "UTILISABLE = :util, AVANCE_RECETTE = :type WHERE "
                                             "MOYEN_REGLEMENT_ID = :id"),
                              all);
                    break;
                case isDeleted:
                    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM MOYENS_REGLEMENT WHERE MOYEN_REGLEMENT_ID = :id"),
                              {id});
                    break;
                case isUnchanged:
                    break;
            }
        }
        // The states are not reset after the commit. Saving the same object again would insert its
        // new means a second time, so a test checks the result on a freshly loaded object.
        trans.Commit();
    }

    std::unique_ptr<TdmMain> dm;
    // Must be declared before the guard below, which refers to it. Members are destroyed in
    // reverse order, so the guard goes first and the box is still alive at that moment.
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

}  // namespace

// Loading gives an unchanged authorisation with its joined rows; each change follows its setter's rule;
// the save writes what the states say and a reload shows it.
TEST_F(CashOffice, AuthorisationLoadsChangesAndSavesByState) {
    auto h = load();
    ASSERT_EQ(h->ID(), QStringLiteral("1"));
    EXPECT_EQ(h->Etat(), isUnchanged);
    EXPECT_EQ(h->Etablissement().PATRONYME, QStringLiteral("LYCEE CONDORCET"));
    EXPECT_EQ(h->CompteDepot().LIBELLE(), QStringLiteral("TRESOR REGIE"));
    EXPECT_EQ(h->CompteDepot().CCP_TRESOR(), QLatin1Char('T'));
    // Comes from the copy of the deposit account as it was loaded, which is held beside the
    // current one.
    EXPECT_EQ(h->CompteDepotInitial().MONTANT_MAX(), eur(3000));
    EXPECT_EQ(h->Regisseur().ID(), QStringLiteral("7"));
    EXPECT_EQ(h->Regisseur().NOM(), QStringLiteral("MARTIN"));  // trailing blanks removed
    EXPECT_EQ(h->Suppleant().ID(), QStringLiteral("-1"));       // no deputy
    EXPECT_EQ(h->SuppleantInitial().ID(), QStringLiteral("-1"));
    EXPECT_EQ(h->OBJET(), QStringLiteral("Cantine"));
    EXPECT_EQ(h->Type().LIBELLE(), QStringLiteral("Régie de recettes et d'avances"));
    EXPECT_TRUE(h->IsVavuvMixte());
    EXPECT_EQ(h->Recette().RECETTES_MENSUELLES(), eur(4000));
    EXPECT_EQ(h->Recette().CompteSuivi().ID(), QStringLiteral("102"));
    EXPECT_EQ(h->Avance().AvanceInitiale(), eur(1200));
    ASSERT_EQ(h->MoyenReglements().Count(), 3);
    // Position 2 is the means on account 103. Its functions came in two rows, so this check
    // together with the count of 3 shows that the rows were merged without losing a function.
    EXPECT_TRUE(h->MoyenReglements().Moyen(2).Compte()->HasFonctionBORD());
    EXPECT_EQ(h->NaturesDepenses().Nature(0).MONTANT_MAX(), eur(250));

    // One step of the scenario. The function makes the change and returns the item whose state is
    // then compared, which may be the authorisation, one of its parts or one of its means. The
    // lambdas spell out the reference return type because a deduced one would be a copy.
    struct Change {
        const char* what;
        std::function<TItemUpdatable&(THabilVavuv&)> apply;
        TItemState expected;
    };
    // The steps run in this order on the same object and their effects add up. The check that an
    // equal value leaves the receipts part new has to come before the step that really changes it,
    // and the added means has to exist before the type RR is applied.
    const Change changes[] = {
        {"same object: nothing changes",
         [](THabilVavuv& a) -> TItemUpdatable& {
             // The base holds this object with trailing blanks, which loading removed. The setter
             // therefore sees an equal value and leaves the state alone.
             a.SetOBJET("Cantine");
             return a;
         },
         isUnchanged},
        // The parts are read without a state change: they stay new until a real change.
        {"receipts part, always tracking, same value",
         [](THabilVavuv& a) -> TItemUpdatable& {
             // 1500 is the amount SetUp wrote for this part.
             a.Recette().SetENCAISSE_MAX(eur(1500));
             return a.Recette();
         },
         isNew},
        {"receipts part changed",
         [](THabilVavuv& a) -> TItemUpdatable& {
             a.Recette().SetRECETTES_MENSUELLES(eur(4500));
             return a.Recette();
         },
         isModified},
        {"means renamed",
         [](THabilVavuv& a) -> TItemUpdatable& {
             a.MoyenReglements().Moyen(0).SetLIBELLE("Numéraire");
             return a.MoyenReglements().Moyen(0);
         },
         isModified},
        {"means added stays new",
         [](THabilVavuv& a) -> TItemUpdatable& {
             // Goes in at position 3, behind the loaded ones. The setters called on it do not turn
             // new into modified, which matters to save: modified would lead to an UPDATE that
             // finds no row.
             TMoyenReglement& m = a.MoyenReglements().AddMoyenReglement();
             m.Compte()->SetID("104");
             m.SetCODE("CB");
             m.SetLIBELLE("Carte");
             m.SetUTILISABLE("O");
             m.SetAVANCE_RECETTE("RR");
             return m;
         },
         isNew},
        {"type RR applied: the advances-only means goes",
         [](THabilVavuv& a) -> TItemUpdatable& {
             // Means 12, on account 102, is marked and not taken out, so it is still found at
             // position 1 and the positions after it do not move.
             a.MoyenReglements().AppliquerTypeHabil("RR");
             return a.MoyenReglements().Moyen(1);
         },
         isDeleted},
        {"duration made permanent",
         [](THabilVavuv& a) -> TItemUpdatable& {
             // 365 stands for a permanent authorisation: both dates are cleared, and the 90 days
             // it replaces remain available as the previous duration. The checks after the loop
             // read these effects.
             a.SetDuree(365);
             return a;
         },
         isModified},
    };
    // Each state is read right after its own change, before the next step can alter the item.
    for (const Change& c : changes) EXPECT_EQ(c.apply(*h).Etat(), c.expected) << c.what;
    EXPECT_EQ(h->DureePrecedente(), 90);
    EXPECT_FALSE(h->DATE_DEB_HABILITATION().isValid());
    EXPECT_EQ(h->MoyenReglements().Moyen(0).AVANCE_RECETTE(),
              QStringLiteral("RR"));  // "RRA" took the new type

    save(*h);

    // Read from the base into a second object, so that nothing kept in memory by the first can
    // make the checks succeed.
    auto again = load();
    EXPECT_EQ(again->GetDuree(), 365);
    EXPECT_FALSE(again->DATE_FIN_HABILITATION().isValid());
    // The first object holds four means, one of them marked as deleted. The base has the other
    // three, sorted by account: 101, 103, then the added one on 104 at position 2.
    const TMoyenReglements& means = again->MoyenReglements();
    ASSERT_EQ(means.Count(), 3);  // 12 deleted, one added on account 104
    EXPECT_EQ(means.Moyen(0).LIBELLE(), QStringLiteral("Numéraire"));
    EXPECT_EQ(means.Moyen(0).AVANCE_RECETTE(), QStringLiteral("RR"));
    EXPECT_EQ(means.Moyen(2).Compte()->ID(), QStringLiteral("104"));
    EXPECT_TRUE(means.Moyen(2).HasFonctionCBR());
    // Counts the rows directly, so the delete and the insert are confirmed without the help of the
    // loading code.
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENT WHERE COMPTE_CG_ID = 102")),
              0);
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENT WHERE CODE = 'CB'")), 1);
}

TEST_F(CashOffice, AuthorisationQueryOfZeroOrSeveralRowsLeavesTheObjectAlone) {
    // The key 5 differs from that of the stored authorisation, so a load that wrongly took a row
    // would show in ID().
    THabilVavuv h(5);
    h.Load(*authorisationRow(99));
    // Joining authorisation 1 to its three means repeats it three times. Load takes a result of
    // exactly one row and does not fall back on the first of several.
    auto several =
        db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT H.* FROM HABILITATIONS_REGIES H JOIN MOYENS_REGLEMENT M ON "
                                 "M.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID"));
    h.Load(*several);
    // The values the constructor left are all still there. The current and the previous régisseur
    // do not start with the same key: "-1" for the one, an empty key for the other.
    EXPECT_EQ(h.ID(), QStringLiteral("5"));
    EXPECT_EQ(h.Etat(), isNew);
    EXPECT_EQ(h.TRANSFERE(), QLatin1Char('N'));
    EXPECT_EQ(h.Regisseur().ID(), QStringLiteral("-1"));
    EXPECT_EQ(h.RegisseurPrecedent().ID(), QString());
}

// The scale: three brackets of the receipts, the advance and the total, the last one open upward.
TEST_F(CashOffice, SuretyAndIndemnityFromTheScale) {
    // Each row has three ranges: for the advance (MMAX_RA), for the mean receipts (MMOY_RC) and
    // for the total (MTOT_RA). The third bracket is open, with an end of 0 below its start of
    // 30000. Amounts from 3001 to 29999 belong to no bracket, which one of the cases uses.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "INSERT INTO CAUTION_INDEMNITE (CAUTION_INDEMNITE_ID, MMAX_RA_DEB, MMAX_RA_FIN, MMOY_RC_DEB, "
        "MMOY_RC_FIN, "
        "MTOT_RA_DEB, MTOT_RA_FIN, MONTANT_CAU, MONTANT_IND) VALUES "
        "(1, 0, 1220, 0, 1220, 0, 1220, 0, 110), (2, 1221, 3000, 1221, 3000, 1221, 3000, 300, 110), "
        "(3, 30000, 0, 30000, 0, 30000, 0, 1500, 200)"));
    TChap2Art4_Vs scale;
    // Sorting by the indemnity puts the open bracket last. The first two both have 110 and may
    // come in either order; no case depends on it.
    scale.Load(*db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM CAUTION_INDEMNITE ORDER BY MONTANT_IND")));
    ASSERT_EQ(scale.Count(), 3);

    // The amounts are whole units, converted by eur when they are used.
    struct Case {
        const char* type;
        std::int64_t receipts, advance;
        int duree;
        std::int64_t caution, indemnite;
    };
    // The duration decides what is due: nothing at 180 days, the surety alone at 200, the surety
    // and the indemnity at 365. For RRA, 2500 + 500 = 3000 is just within the second bracket. For
    // 95000, the excess over the start is 65000, which holds 30000 twice, so the surety is 2 x
    // 1500 + 1500 = 4500 and the indemnity 2 x 200 + 200 = 600.
    const Case cases[] = {
        {"RR", 2000, 0, 200, 300, 0},       // second bracket, more than 180 days
        {"RR", 2000, 0, 365, 300, 110},     // permanent: the indemnity too
        {"RR", 2000, 0, 180, 0, 0},         // 180 days: neither
        {"RA", 0, 3000, 365, 300, 110},     // the bracket's end is included
        {"RRA", 2500, 500, 365, 300, 110},  // the total chooses the bracket
        {"RR", 95000, 0, 365, 4500, 600},   // open bracket: k = 2, 2 x 1500 + 1500, 2 x 200 + 200
        {"RR", 10000, 0, 365, 0, 0},        // between brackets: nothing
        {"rra", 2500, 500, 365, 0, 0},      // the type is compared exactly
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so no amount is left over from the one before. SetBareme
        // is given an address, so the scale has to outlive the authorisations that use it.
        THabilVavuv h;
        h.SetBareme(&scale);
        h.Type().SetID(QString::fromLatin1(c.type));
        h.Recette().SetRECETTES_MENSUELLES(eur(c.receipts));
        h.Avance().SetAVANCE(eur(c.advance));
        // The duration is set once the scale, type and amounts are in place, and it is read back
        // before the surety and the indemnity. Keep this order: the cases do not call
        // CalculCautionIndemnite themselves.
        h.SetDuree(c.duree);
        EXPECT_EQ(h.GetDuree(), c.duree);
        EXPECT_EQ(h.GetCaution(), eur(c.caution)) << c.type << " " << c.receipts << " " << c.duree;
        EXPECT_EQ(h.GetIndemnite(), eur(c.indemnite)) << c.type << " " << c.receipts << " " << c.duree;
    }
    // None of the cases spoke to the user, so the single message counted further down can be put
    // down to the scale that starts at 0.
    EXPECT_TRUE(box.Messages().empty());

    // An open bracket starting at 0 cannot divide: the user hears of it and k counts as 0.
    TChap2Art4_Vs zero;
    // A bracket made of constants, without touching the table. For the receipts it runs from 0 to
    // -1, the end again below the start, which makes it an open one.
    zero.Load(
        *db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 9 AS CAUTION_INDEMNITE_ID, 0 AS MMAX_RA_DEB, 0 AS MMAX_RA_FIN, "
                                  "0 AS MMOY_RC_DEB, -1 AS MMOY_RC_FIN, 0 AS MTOT_RA_DEB, 0 AS MTOT_RA_FIN, "
                                  "50 AS MONTANT_CAU, 20 AS MONTANT_IND")));
    THabilVavuv h;
    h.SetBareme(&zero);
    h.Type().SetID(QStringLiteral("RR"));
    h.Recette().SetRECETTES_MENSUELLES(eur(10));
    h.SetDuree(365);
    h.CalculCautionIndemnite();
    EXPECT_EQ(h.GetCaution(), eur(50));  // 0 x 50 + the last bracket's 50
    // An assertion that stops the test, since Last() is read next. The count of exactly one also
    // shows that the failed conversion is reported once for the calculation, not once for each
    // amount.
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Erreur dans la conversion du montant !")));
    EXPECT_EQ(box.Last().kind, mtCustom);

    // Without a scale nothing is computed.
    THabilVavuv none;
    none.Type().SetID(QStringLiteral("RR"));
    none.Recette().SetRECETTES_MENSUELLES(eur(2000));
    none.SetDuree(365);
    EXPECT_EQ(none.GetDuree(), 365);
    EXPECT_EQ(none.GetCaution(), Currency());
}

TEST_F(CashOffice, DurationRules) {
    auto h = load();
    // 400 is refused without a message or an exception: the state and the dates stay as loaded.
    h->SetDuree(400);
    EXPECT_EQ(h->Etat(), isUnchanged);
    EXPECT_EQ(h->DATE_DEB_HABILITATION(), QDate(2024, 1, 1));
    // Equal to the loaded duration, so it does not count as a change.
    h->SetDuree(90);
    EXPECT_EQ(h->Etat(), isUnchanged);
    h->SetDuree(365);
    EXPECT_EQ(h->Etat(), isModified);
    // The refused 400 left no trace: the previous duration is the 90 days from the base.
    EXPECT_EQ(h->DureePrecedente(), 90);
    EXPECT_FALSE(h->DATE_DEB_HABILITATION().isValid());
    EXPECT_FALSE(h->DATE_FIN_HABILITATION().isValid());
    // On a loaded authorisation Delete only sets the state. The object remains usable and the row
    // is still in the base.
    h->Delete();
    EXPECT_EQ(h->Etat(), isDeleted);
}

TEST_F(CashOffice, RegisseursTypesAndServices) {
    // The four rows are constants, so the table filled by SetUp plays no part. The key 7 occurs at
    // positions 0 and 2 and both entries are kept; the search by key returns the later one.
    TRegisseurs list;
    list.Load(
        *db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 7 AS REGISSEUR_ID, 'MARTIN' AS NOM, 'Adjoint' AS GRADE UNION ALL "
                                  "SELECT 8, 'DURAND', '' UNION ALL SELECT 7, 'MARTIN', '' UNION ALL "
                                  "SELECT 9, '', 'Agent'")));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Regisseur(0).Etat(), isModified);  // a grade goes through the always-tracking setter
    EXPECT_EQ(list.Regisseur(1).Etat(), isNew);
    EXPECT_EQ(list.IndexOfID(QStringLiteral("7")), 2);  // the last one
    EXPECT_EQ(list.IndexOfID(QStringLiteral("5")), -1);
    EXPECT_EQ(list.Regisseur(3).ID(), QString());  // no name, no key

    TTypeHabils types;
    // TYPE_HABILITATIONS is not filled by this fixture: its three types come with the base.
    // Sorting by key puts RA ahead of RR and RRA.
    types.Load(*db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT * FROM TYPE_HABILITATIONS ORDER BY TYPE_HABILITATION_ID")));
    ASSERT_EQ(types.Count(), 3);
    EXPECT_EQ(types.Type(0).ID(), QStringLiteral("RA"));
    EXPECT_EQ(types.Type(0).Etat(), isNew);

    TServices services;
    // The label and the code both have blanks around them. The label keeps them, while the code is
    // trimmed.
    services.Load(
        *db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 4 AS SERVICE_REFERENCE_ID, ' Vie de l''élève ' AS LIBELLE, "
                                  "' D ' AS UTILISATION, ' VE ' AS CODE")));
    EXPECT_EQ(services.Service(0).LIBELLE(), QStringLiteral(" Vie de l'élève "));
    EXPECT_EQ(services.Service(0).CODE(), QStringLiteral("VE"));
    EXPECT_EQ(services.Service(0).Etat(), isNew);
    // A service still marked as new becomes modified when its code is set, unlike a means of
    // payment, which stays new through its setters.
    services.Service(0).SetCODE(QStringLiteral("AP"));
    EXPECT_EQ(services.Service(0).Etat(), isModified);
}

// Accounts and their function slots.
TEST_F(CashOffice, AccountsAndFunctionSlots) {
    TCompteCGs list;
    // The constants have no aliases, so the columns have to keep this order. Consecutive rows for
    // one account are merged: the three rows of 101 fill its slots 0, 1 and 2 in the order they
    // arrive, and 102 opens a second account.
    list.LoadFonctions(
        *db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 101, '5311', '531', 'Caisse', 'CAISS', 'L' UNION ALL SELECT 101, "
                                  "'5311', '531', 'Caisse', 'RGREC', "
                                  "'L' UNION ALL SELECT 101, '5311', '531', 'Caisse', 'RGAVA', 'L' UNION ALL "
                                  "SELECT 102, '5151', '515', 'Trésor', 'DEPTR', 'U'")));
    ASSERT_EQ(list.Count(), 2);
    const TCompteCG& cash = list.Compte(0);
    EXPECT_EQ(cash.Fonctions()->Fonction(2).FONCTION_ID(), QStringLiteral("RGAVA"));
    EXPECT_EQ(cash.Fonctions()->Fonction(3).FONCTION_ID(), QString());
    // The number of slots is fixed. Count() gives the capacity and not the number of functions the
    // account has.
    EXPECT_EQ(cash.Fonctions()->Count(), TFonctions::kSlots);
    EXPECT_TRUE(cash.HasFonctionRGREC());
    EXPECT_TRUE(cash.HasFonction(QString()));  // the empty slots
    EXPECT_FALSE(cash.HasFonctionDepot());
    EXPECT_TRUE(list.Compte(1).HasFonctionDepot());
    EXPECT_EQ(list.Compte(1).ETAT(), QStringLiteral("U"));

    // An account built by a list has no function list: it has no function.
    TCompteCGs bare;
    // Here the fifth column is the authorisation code, where LoadFonctions above has a function.
    // It is recognised in spite of the blanks around it.
    bare.Load(*db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 101, '5311', '531', ' Caisse ', ' MRRAV ', 'L'")));
    // Code that works on accounts from such a list has to test this pointer before using it.
    // HasFonction does so itself and answers false, even for the empty function that an account
    // with free slots would match.
    EXPECT_EQ(bare.Compte(0).Fonctions(), nullptr);
    EXPECT_FALSE(bare.Compte(0).HasFonction(QString()));
    EXPECT_TRUE(bare.Compte(0).IsAutorisationMRRAV());
    EXPECT_EQ(bare.Compte(0).Etat(), isModified);  // through the always-tracking setters
    // The general list creates its items from the class it is given. An account added this way
    // also has no function list, and stays new because no setter has run on it.
    TItemUpdatableList plain(TItemClass::Of<TCompteCG>());
    plain.Add();
    EXPECT_EQ(plain.GetUpdatable(0).Etat(), isNew);
    EXPECT_EQ(plain.Item<TCompteCG>(0).Fonctions(), nullptr);
}

// The searches of the authorisation checks, on a table of means.
TEST_F(CashOffice, MeansOfPaymentSearches) {
    // One means of the table: the function of its account, its type, whether it is usable, and its
    // state.
    struct Moyen {
        const char* fonction;
        const char* type;
        const char* utilisable;
        TItemState state;
    };
    // The first two rows are there to be passed over, one as not usable and the other as deleted.
    // The last three count as present and cover the states unchanged, new and modified.
    const Moyen rows[] = {
        {"DEPTR", "RA", "N", isUnchanged},  // not usable
        {"CAISS", "RR", "O", isDeleted},    // deleted
        {"CHVAC", "RRA", "O", isUnchanged}, {"CBR", "RR", "O", isNew}, {"DEPCC", "RR", "O", isModified},
    };
    TMoyenReglements list;
    for (const Moyen& r : rows) {
        TMoyenReglement& m = list.AddMoyenReglement();
        // The account of a means has a function list from the start, unlike the accounts built by
        // a plain list, so slot 0 can be filled directly.
        m.Compte()->Fonctions()->Fonction(0).SetFONCTION_ID(QString::fromLatin1(r.fonction));
        // The function code also serves as the account key, which is why the searches by account
        // below are given "CBR" and "CAISS".
        m.Compte()->SetID(QString::fromLatin1(r.fonction));
        m.SetAVANCE_RECETTE(QString::fromLatin1(r.type));
        m.SetUTILISABLE(QString::fromLatin1(r.utilisable));
        // Set last, so that the setters above cannot replace the state the row asks for.
        m.SetEtat(r.state);
    }
    // The deposit found is the DEPCC row at position 4. The DEPTR row is also a deposit but is not
    // usable. GetDepot returns the address of the list's own item, not of a copy.
    EXPECT_TRUE(list.ExisteDepot());
    EXPECT_EQ(list.GetDepot(), &list.Moyen(4));
    EXPECT_FALSE(list.ExisteDEPTR());
    EXPECT_TRUE(list.ExisteDEPTRAvances());  // whatever its state and UTILISABLE
    EXPECT_FALSE(list.ExisteDEPTRRecettes());
    // The only deposit for advances is the unusable DEPTR, so this search says no where
    // ExisteDEPTRAvances says yes. The two do not apply the same conditions.
    EXPECT_FALSE(list.ExisteDepotAvances());
    EXPECT_TRUE(list.ExisteDepotRecettes());
    EXPECT_FALSE(list.ExisteCaisse());
    EXPECT_FALSE(list.ExisteCaisseRecettes());
    EXPECT_TRUE(list.ExisteCHVAC());
    EXPECT_TRUE(list.ExisteCarteBancaire());
    EXPECT_FALSE(list.ExisteCBD());
    // The types are counted exactly: CBR and DEPCC are RR, the deleted CAISS is left out, and
    // CHVAC, which is RRA, counts as mixed and not as receipts. The one RA means is not usable, so
    // the advances come to 0.
    EXPECT_EQ(list.CountRecettes(), 2);
    EXPECT_EQ(list.CountMixtes(), 1);
    EXPECT_EQ(list.CountAvances(), 0);
    EXPECT_TRUE(list.IsCompteNouveau(QStringLiteral("CBR")));
    EXPECT_TRUE(list.IsCompteSupprime(QStringLiteral("CAISS")));
    EXPECT_FALSE(list.IsCompteSupprime(QStringLiteral("CBR")));
    // Covers means in every state of the table, new and already deleted ones included; afterwards
    // neither the count nor a search finds one.
    list.SupprimerTout();
    EXPECT_EQ(list.GetCount(true), 0);
    EXPECT_FALSE(list.ExisteCHVAC());
}

TEST_F(CashOffice, NaturesCountAndChanges) {
    TNaturesDepenses natures;
    // A nature that has just been loaded does not count as a change, although it came in through
    // setters or direct reads. It is usable here without SetUp having given it a value for that.
    natures.Load(*natureRows("NATURES_DEPENSES", "NATURE_DEPENSE_ID"));
    ASSERT_EQ(natures.Count(), 1);
    EXPECT_FALSE(natures.HasChanges());
    EXPECT_EQ(natures.Nature(0).UTILISABLE(), QLatin1Char('O'));
    EXPECT_EQ(natures.Nature(0).Compte()->NUMERO(), QStringLiteral("5311"));
    // AddNature returns a reference to the item in the list, so the setters below work on the list
    // itself.
    TNatureDepense& added = natures.AddNature();
    added.SetUTILISABLE(QLatin1Char('O'));
    added.Compte()->SetID(QStringLiteral("103"));
    EXPECT_EQ(natures.CountUtilisables(), 2);
    EXPECT_TRUE(natures.HasChanges());
    EXPECT_TRUE(natures.IsCompteNouveau(QStringLiteral("103")));
    // The loaded nature is marked and keeps its place, which lets IsCompteSupprime still find its
    // account, 101.
    natures.Nature(0).SetEtat(isDeleted);
    EXPECT_EQ(natures.CountUtilisables(), 1);  // the deleted one no longer counts
    EXPECT_TRUE(natures.IsCompteSupprime(QStringLiteral("101")));
    // The one item left is the loaded nature marked as deleted. A nature that has no row in the
    // base needs no such mark, so it leaves the list at once.
    natures.Supprimer(1);  // a new one is simply removed
    EXPECT_EQ(natures.Count(), 1);
}
