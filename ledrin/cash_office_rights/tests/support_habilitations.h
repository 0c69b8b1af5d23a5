/*
 * Sets up in the database the state each test starts from, and builds or reads back the
 * authorisations the tests work on. Reference rows go in once per suite and stay there, while each
 * test starts and ends by emptying the two establishments. Set-up then inserts the bracket and
 * loads it into the scale held by the fixture, which every authorisation built or read here is
 * given by address. The SQL helpers use a connection of their own, apart from those of the two
 * workstations, so a test checks what was written from outside the workstation that wrote it.
 */
#pragma once
// What the authorisations' tests share: workstations on the test base, two establishments of their
// own with a cash account, a receipt-nature and an expense-nature account each, one bracket of the
// scale, and a permanent mixed authorisation ready to save.
#include <gtest/gtest.h>

#include <memory>

#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "ledrin/cash_office_rights/authorisations.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace habilitations_test {

using namespace qor;
using namespace qor::ledrin::cash_office_rights;


// Both codes are also written out in the SQL of SetUpTestSuite and Vider, so a change here must be
// made there too.
inline const QString kEtab = QStringLiteral("0759901R");
inline const QString kEtab2 = QStringLiteral("0759902R");

// Opened at the first call and kept until the program ends. As the function is inline, the test
// files linked into one program share this single connection.
inline db::Connection& Connexion() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
inline void Sql(const QString& texte) { Connexion().Execute(texte); }
inline QString Texte(const QString& texte) { return db::ScalarString(Connexion(), texte); }
inline long long Entier(const QString& texte) { return db::ScalarInteger(Connexion(), texte); }

// Each instance opens its own connection, so two of them in one test act as two users, and one can
// be made to wait on the other's locks.
struct Poste {
    std::unique_ptr<TdmMain> dm = std::make_unique<TdmMain>();
    Poste() {
        // Silences the log by default; a test that checks messages puts its own function in place
        // with SetLog.
        dm->SetLog([](char, const QString&, const QString&) {});
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    }
};

// The working date falls inside the 2018 financial year, which the closing tests rely on:
// 2018-12-31 is accepted and 2019-01-01 refused.
inline SessionContext Contexte() {
    SessionContext s = SessionContext::ForEstablishment(kEtab, QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    return s;
}

// The accounts each establishment offers: 1 the cash (a means of both sides), 2 a receipt-nature
// account, 3 an expense-nature account, 4 to 7 the receipt and advance sides' authorisation and
// follow-up accounts, 8 a Treasury deposit account (a means of both sides); their ids: 990100n for
// the first, 990200n the second.
inline long long Compte(const QString& etab, int n) { return (etab == kEtab ? 9901000 : 9902000) + n; }

class HabilitationsBase : public ::testing::Test {
  public:
    // The fixture's establishments, reference accounts and accounts (the benchmarks use them too).
    static void SetUpTestSuite() {
        // The suite's set-up runs before the first fixture object is built, so the program is
        // already set when a and b open their connections.
        setCurrentProgram(ledrin::Program());
        // With INSERT IGNORE, a row already present is left as it is: editing a value in these
        // statements changes nothing on a base that has been filled before.
        Sql(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')"));
        Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, "
                           "COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE) VALUES "
                           "('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'PARIS', 'O', 'O', 2), "
                           "('0759901R', 9901, '0750001A', 'COLLEGE DES REGIES', 'PARIS', 'O', 'O', 1), "
                           "('0759902R', 9902, '0750001A', 'LYCEE DES REGIES', 'PARIS', 'O', 'O', 1)"));
        Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES "
                           "(990001, '99053110', 'Caisse'), (990002, '99070670', 'Prestations'), "
                           "(990003, '99060680', 'Fournitures')"));
        Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES "
                           "(990004, '99047110', 'Regie de recettes'), (990005, '99047120', 'Suivi des recettes'), "
                           "(990006, '99047210', 'Regie d avances'), (990007, '99047220', 'Suivi des avances'), "
                           "(990008, '99051510', 'Compte au Tresor')"));
        // Accounts 2 and 3 get no function on purpose: the test of a means that is not read back
        // puts it on account 2.
        Sql(QStringLiteral("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990001, 'CAISS'), "
                           "(990004, 'RGREC'), (990005, 'RECRG'), (990006, 'RGAVA'), (990007, 'DEPRG'), (990008, 'DEPTR')"));
        Sql(QStringLiteral("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES "
                           "(990001, 'MRRRC'), (990001, 'MRRAV'), (990002, 'RRAG'), (990003, 'RGDEP'), "
                           "(990008, 'MRRRC'), (990008, 'MRRAV')"));
        for (const QString& e : {kEtab, kEtab2}) {
            // The repeated %4 puts the same establishment in all three rows. For kEtab2, %1 to %3
            // become 9902001 to 9902003.
            Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                               "LIBELLE, CLASSE) VALUES (%1, '%4', 990001, '5311', 'Caisse', '5'), "
                               "(%2, '%4', 990002, '7067', 'Prestations', '7'), (%3, '%4', 990003, '6068', 'Fournitures', '6')")
                    .arg(Compte(e, 1)).arg(Compte(e, 2)).arg(Compte(e, 3)).arg(e));
            // Each side's authorisation and follow-up accounts, and a Treasury deposit account.
            Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                               "LIBELLE, CLASSE) VALUES (%1, '%6', 990004, '4711', 'Regie de recettes', '4'), "
                               "(%2, '%6', 990005, '4712', 'Suivi des recettes', '4'), "
                               "(%3, '%6', 990006, '4721', 'Regie d avances', '4'), "
                               "(%4, '%6', 990007, '4722', 'Suivi des avances', '4'), "
                               "(%5, '%6', 990008, '5151', 'Compte au Tresor', '5')")
                    .arg(Compte(e, 4)).arg(Compte(e, 5)).arg(Compte(e, 6)).arg(Compte(e, 7)).arg(Compte(e, 8)).arg(e));
        }
    }
  protected:
    void SetUp() override {
        // Clears first as well as last, because a run cut short leaves its rows behind and the
        // bracket below is inserted under a fixed identifier.
        Vider();
        // One bracket on the total of both sides: a surety of 300 and an indemnity of 110.
        Sql(QStringLiteral("INSERT INTO CAUTION_INDEMNITE (CAUTION_INDEMNITE_ID, MTOT_RA_DEB, MTOT_RA_FIN, MMOY_RC_DEB, "
                           "MMOY_RC_FIN, MONTANT_CAU, MONTANT_IND) VALUES (99001, 0, 5000, 0, 5000, 300, 110)"));
        // Must follow the insertion, or the scale would lack the bracket. The amounts set by
        // Nouvelle (1000, 500, 300 and 600) come to 2400 even added together, well within 0 to
        // 5000.
        TdmVisuHabilitation(*a.dm, Contexte()).GetRegCompt(bareme);
    }
    void TearDown() override { Vider(); }

  public:
    // Removes what the tests made in the fixture's establishments.
    static void Vider() {
        // Finds the dependent rows through HABILITATIONS_REGIES, so these deletions must come
        // before that table's own; afterwards the subquery would match nothing and the rows would
        // remain.
        const QString des = QStringLiteral(
            "HABILITATION_VAVUV_ID IN (SELECT HABILITATION_VAVUV_ID FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID IN "
            "('0759901R', '0759902R'))");
        for (const char* t : {"EDITION_DOC_VAVUV", "MOYENS_REGLEMENT", "NATURES_RECETTES", "NATURES_DEPENSES",
                              "HABILITATIONS_REGIES_RECETTES", "HABILITATIONS_REGIES_AVANCES"})
            Sql(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(t), des));
        Sql(QStringLiteral("DELETE FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID IN ('0759901R', '0759902R')"));
        // Régisseurs are recognised by the "ZZ " prefix alone, so a test must name its own that
        // way. The IS NOT NULL matters: a single NULL in the list would keep NOT IN from ever
        // being true, and nothing would be deleted.
        Sql(QStringLiteral("DELETE FROM REGISSEURS WHERE NOM LIKE 'ZZ %' AND REGISSEUR_ID NOT IN (SELECT REGISSEUR_ID FROM "
                           "HABILITATIONS_REGIES WHERE REGISSEUR_ID IS NOT NULL)"));
        Sql(QStringLiteral("DELETE FROM CAUTION_INDEMNITE WHERE CAUTION_INDEMNITE_ID >= 99000"));
    }

    // A permanent mixed authorisation with its cash, one nature of each kind; its régisseur is new.
    std::unique_ptr<THabilVavuv> Nouvelle(const QString& etab, const QString& regisseur) {
        // Nothing reaches the database until the caller passes the object to Enregistrer with
        // mdCreation.
        auto h = std::make_unique<THabilVavuv>();
        // No surety or indemnity is set in this method; the 300 and 110 the creation test expects
        // come from this scale.
        h->SetBareme(&bareme);
        h->Etablissement().ETABLISSEMENT_ID = etab;
        h->Type().SetID(QStringLiteral("RRA"));
        h->Regisseur().SetNOM(regisseur);
        h->Regisseur().SetGRADE(QStringLiteral("Adjoint"));
        h->SetNouveauRegisseur(true);
        // Carrying the establishment's code, the deputy's name differs between the two
        // establishments, and its prefix lets Vider remove it.
        h->Suppleant().SetNOM(QStringLiteral("ZZ SUPPLEANT ") + etab);
        h->SetOBJET(QStringLiteral("RESTAURATION"));
        // Saved as 365 days with both dates at 1899-12-30, which read back as invalid dates.
        h->SetDuree(THabilVavuv::kPermanent);
        h->Recette().SetRECETTES_MENSUELLES(Currency::fromUnits(1000));
        h->Recette().SetENCAISSE_MAX(Currency::fromUnits(500));
        h->Recette().SetPERIODICITE_JUSTIF(7);
        h->Avance().SetDEPENSES_MENSUELLES(Currency::fromUnits(300));
        h->Avance().SetAVANCE(Currency::fromUnits(600));
        // The authorisation accounts of both sides are left unset, so two of these can be saved in
        // one establishment without the "account taken" refusal (11). Tests of that rule set
        // account 4 or 6 themselves.
        h->Avance().SetPERIODICITE_JUSTIFS(10);
        TMoyenReglement& m = h->MoyenReglements().AddMoyenReglement();
        // Creates an account only when the new means has none; the natures below create theirs
        // unconditionally.
        if (!m.Compte()) m.CreerCompte();
        m.Compte()->SetID(QString::number(Compte(etab, 1)));
        m.SetCODE(QStringLiteral("CAI"));
        m.SetLIBELLE(QStringLiteral("Caisse"));
        m.SetUTILISABLE(QStringLiteral("O"));
        // Serves both sides; deleting the advance side later turns this into RR.
        m.SetAVANCE_RECETTE(QStringLiteral("RRA"));
        TNatureRecette& r = h->NaturesRecettes().AddNature();
        r.CreerCompte().SetID(QString::number(Compte(etab, 2)));
        r.SetCODE(QStringLiteral("REPAS"));
        r.SetLIBELLE(QStringLiteral("Repas"));
        r.SetUTILISABLE(QLatin1Char('O'));
        TNatureDepense& d = h->NaturesDepenses().AddNature();
        d.CreerCompte().SetID(QString::number(Compte(etab, 3)));
        d.SetCODE(QStringLiteral("FOURN"));
        d.SetLIBELLE(QStringLiteral("Fournitures"));
        d.SetMONTANT_MAX(Currency::fromUnits(50));
        d.SetUTILISABLE(QLatin1Char('O'));
        return h;
    }
    // Gives a separate copy of the state at the time of reading, which the stale-copy tests depend
    // on. A failed load marks the test as failed but does not stop it, so the caller still
    // receives an object.
    std::unique_ptr<THabilVavuv> Lue(TdmVisuHabilitation& dm, const QString& id) {
        auto h = std::make_unique<THabilVavuv>();
        h->SetBareme(&bareme);
        EXPECT_TRUE(dm.Charger(id.toLongLong(), *h));
        return h;
    }
    // The documents requested, "number state" in number order.
    static QString Documents(const QString& id) {
        // A new mixed authorisation gives "12 A, 30 A, 50 A". The fixed order lets tests compare
        // the whole text, its start or its end; with no request left, the result compares equal to
        // an empty string.
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(DOCUMENT_VAVUV_ID, ' ', ETAT_ID) ORDER BY DOCUMENT_VAVUV_ID "
                                    "SEPARATOR ', ') FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    }

    // The test framework builds a new fixture for each test, so both workstations and the scale
    // start afresh while the suite's rows persist.
    Poste a, b;
    TChap2Art4_Vs bareme;
};

}  // namespace habilitations_test
