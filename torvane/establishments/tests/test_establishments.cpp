// Establishments and their cash offices as the administration program writes them: the code check,
// the general-accounts flag with its letter, agency, payee and accounts, the deletion refusals, and
// the editing transaction of the establishment dialog.
#include <gtest/gtest.h>

#include "framework/message_dialog.h"
#include "platform/db/statement.h"
#include "torvane/establishments/establishments.h"
#include "torvane/shell/tests/support_administration.h"

using namespace qor::torvane::establishments;

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

const QString kAgence = QStringLiteral("0750001U");

// Every test starts from the same state: one establishment, 0750001U, which is its own agency and
// holds letter 'A'. The first establishment created with general accounts is therefore expected to
// get 'B'.
void reset() {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    // The tables refer to one another, so the checks are suspended while they are emptied in list
    // order. Turning them on again does not re-check existing rows, so a table left out of the
    // list can keep rows that point at deleted ones.
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const char* t : {"PROFILS_POUR_REGIES", "RESTRICTIONS_REGIES", "ACCEDE", "DONNE_ACCES", "PROFILS", "REGIES_COMPTES",
                          "REGIES", "AGENCES", "BENEFICIAIRES_PAIEMENTS", "COMPTES_CG", "ETABLISSEMENTS", "TRANSFERTS_CG",
                          "OPERATIONS", "ECRITURES", "OPERATIONS_BUDGETAIRES", "LIGNES_ECRITURES", "FOURNISSEUR_TRAVAILLE_AVEC",
                          "CONSTANTES"})
        c->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // User 0 is kept; tests add their own users under other ids.
    c->Execute(QStringLiteral("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID <> 0"));
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    c->Execute(QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, CODE_METROPOLE) VALUES (1, 2018, 'M')"));
    c->Execute(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, "
                              "COMPTA_GENE, LETTRE_ENCAISSEMENTS) VALUES ('0750001U', 1, '0750001U', 'AGENCE', 'O', 'O', 'A')"));
    c->Execute(QStringLiteral("INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001U')"));
    // The "pour ordre" mode of the payees, as an installation's reference data holds it.
    c->Execute(QStringLiteral("INSERT IGNORE INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, STANDARD) VALUES (8, 'POUR ORDRE', 'O')"));
}

// Members are destroyed in reverse order: the establishment module goes before the workstation
// whose data module it uses, and the dialog scope before the scripted dialog it was given.
class Etablissements : public ::testing::Test {
protected:
    ScriptedMessageDialog dialog;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<Poste> poste;
    std::unique_ptr<TdmEtablissements> dm;
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(dialog);
        reset();
        poste = std::make_unique<Poste>();
        dm = std::make_unique<TdmEtablissements>(*poste->dm, poste->session);
    }
    // Goes through the calls of the establishment dialog in their order: the code's entry inserts
    // the row, the save completes it, then the commit. AjouterEtablissement alone would be
    // refused, since it needs the row AjoutNumEtab made.
    void creer(const QString& code, bool bud, bool gen) {
        dm->OuvrirEdition();
        dm->AjoutNumEtab(code);
        dm->AjouterEtablissement(code, QStringLiteral("ETAB ") + code, bud, gen);
        dm->ValiderEdition();
    }
    // A NULL comes back as "<null>", so that it can be told from an empty string: an establishment
    // without general accounts has an empty letter but a NULL agency.
    QString champ(const QString& code, const QString& colonne) {
        return scalar(QStringLiteral("SELECT COALESCE(%1, '<null>') FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '%2'")
                          .arg(colonne, code));
    }
    // Counts rather than tests for presence, so that a payee created twice shows as "2".
    QString payees(const QString& code) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE ETABLISSEMENT_ID = '%1' AND NUMERO = "
                                     "'00000A' AND RAISON_SOCIALE = 'DIVERS CREANCIERS' AND MODE_PAIEMENT_ID = 8")
                          .arg(code));
    }
};

}  // namespace

// The key for 0750001 is 750001 modulo 23 = 17, the letter U counting from A = 0, so U passes and
// V does not. In 02A0001 the A counts as 1: 210001 modulo 23 = 11, the letter M, and J, which also
// counts as 1, gives the same key. The refused codes include a seven-character one, an empty one,
// a lower-case key and a sign that is neither digit nor letter.
TEST(NumeroValide, CodesAsATable) {
    struct Cas {
        const char* code;
        bool valide;
    };
    for (const Cas& c : {Cas{"0750001U", true}, Cas{"02A0001M", true}, Cas{"0590012T", true}, Cas{"0331234M", true},
                         Cas{"0750001U-suite", true}, Cas{"0750001V", false}, Cas{"075001U", false}, Cas{"", false},
                         Cas{"0750001u", false}, Cas{"07500#1U", false}, Cas{"02J0001M", true}, Cas{"02S0001M", false}})
        EXPECT_EQ(NumeroValide(QString::fromLatin1(c.code)), c.valide) << c.code;
}

TEST_F(Etablissements, GeneralAccountsOnGiveLetterAgencyAndPayeeAndOffTakeThemBack) {
    // Created with both kinds of accounts; the agency holds 'A', hence 'B' here.
    creer(QStringLiteral("0590012T"), true, true);
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("LETTRE_ENCAISSEMENTS")), QStringLiteral("B"));
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("AGENCE_ID")), kAgence);
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("ENCAISSEMENTS")), QStringLiteral("O"));
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("EPCP")), QStringLiteral("O"));
    EXPECT_EQ(payees(QStringLiteral("0590012T")), QStringLiteral("1"));
    // The next one after the highest letter in use; no letter, agency nor payee without general accounts.
    sql(QStringLiteral("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS = 'C' WHERE ETABLISSEMENT_ID = '0590012T'"));
    // The highest letter is now 'C', so 'D' is expected: the next letter comes from the highest in
    // use, not from the number of establishments, which would give 'C' again.
    creer(QStringLiteral("0331234M"), false, true);
    EXPECT_EQ(champ(QStringLiteral("0331234M"), QStringLiteral("LETTRE_ENCAISSEMENTS")), QStringLiteral("D"));
    creer(QStringLiteral("02A0001M"), true, false);
    // Qt treats a null QString as equal to an empty one, so this expects an empty letter; a NULL
    // column would have come back as "<null>".
    EXPECT_EQ(champ(QStringLiteral("02A0001M"), QStringLiteral("LETTRE_ENCAISSEMENTS")), QString());
    EXPECT_EQ(champ(QStringLiteral("02A0001M"), QStringLiteral("AGENCE_ID")), QStringLiteral("<null>"));
    EXPECT_EQ(payees(QStringLiteral("02A0001M")), QStringLiteral("0"));

    // Modifying keeps an existing letter even when higher ones exist.
    dm->OuvrirEdition();
    // The module refuses to write an establishment it has not loaded, and the save compares the
    // row with what was loaded here.
    dm->ChargerEtablissement(QStringLiteral("0590012T"));  // as its dialog opens it
    // The third argument says whether the general-accounts flag changed, the fourth its new value,
    // the fifth the budget flag. With no change the letter 'C' must stay, although 'D' is in use
    // elsewhere.
    dm->ModifierEtablissement(QStringLiteral("0590012T"), QStringLiteral("RENOMME"), false, true, true);
    dm->ValiderEdition();
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("LETTRE_ENCAISSEMENTS")), QStringLiteral("C"));
    EXPECT_EQ(payees(QStringLiteral("0590012T")), QStringLiteral("1"));

    // Off: letter emptied, agency null, payee and general-ledger accounts deleted.
    sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO) VALUES (9001, '0590012T', '512')"));
    dm->OuvrirEdition();
    dm->ChargerEtablissement(QStringLiteral("0590012T"));  // as its dialog opens it
    // The flag changes from on to off, which sets off the removal of letter, agency, payee and
    // accounts; the name and the budget flag stay as they were.
    dm->ModifierEtablissement(QStringLiteral("0590012T"), QStringLiteral("RENOMME"), true, false, true);
    dm->ValiderEdition();
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("LETTRE_ENCAISSEMENTS")), QString());
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("AGENCE_ID")), QStringLiteral("<null>"));
    EXPECT_EQ(payees(QStringLiteral("0590012T")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0590012T'")), QStringLiteral("0"));

    // On again: a new letter, the payee back (twice does not fail).
    for (int fois = 0; fois < 2; ++fois) {
        // The first pass switches general accounts on, the second saves again with no change of
        // flag. The second must neither take a further letter nor add a second payee.
        dm->OuvrirEdition();
        dm->ChargerEtablissement(QStringLiteral("0590012T"));  // as its dialog opens it
        dm->ModifierEtablissement(QStringLiteral("0590012T"), QStringLiteral("RENOMME"), fois == 0, true, true);
        dm->ValiderEdition();
    }
    // The 'C' given up earlier is not taken back: 'D' is the highest letter in use, so the first
    // pass gives 'E' and the second keeps it.
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("LETTRE_ENCAISSEMENTS")), QStringLiteral("E"));
    EXPECT_EQ(payees(QStringLiteral("0590012T")), QStringLiteral("1"));

    // An account an entry used: the change is refused and nothing of it stays.
    sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO) VALUES (9002, '0590012T', '411')"));
    // The entry belongs to the agency; just its line uses account 9002 of 0590012T. The refusal
    // must therefore come from the use of the account, not from the establishment named on the
    // entry.
    sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID) VALUES (1, '0750001U')"));
    sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID) VALUES (1, 1, 9002)"));
    // Nothing is loaded again: the module still holds the establishment as its last save left it.
    dm->OuvrirEdition();
    try {
        dm->ModifierEtablissement(QStringLiteral("0590012T"), QStringLiteral("AUTRE"), true, false, true);
        ADD_FAILURE() << "refusal expected";
    } catch (const EDBRemonter& e) {
        EXPECT_STREQ(e.what(), "L'établissement a déjà travaillé en Comptabilité Générale.");
    }
    // The refusal does not end the transaction; the caller has to roll back. The name must then be
    // the old one again and the payee still there.
    dm->AnnulerEdition();
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("PATRONYME")), QStringLiteral("RENOMME"));
    EXPECT_EQ(payees(QStringLiteral("0590012T")), QStringLiteral("1"));
}

TEST_F(Etablissements, NoLetterWithoutAnAgencyAndNoneAfterZ) {
    // With the agency's letter gone, there is no highest letter to count from, so the
    // establishment below is created with an empty one instead of being refused.
    sql(QStringLiteral("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS = NULL"));
    creer(QStringLiteral("0590012T"), false, true);
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("LETTRE_ENCAISSEMENTS")), QString());

    // The table holds two establishments at this point, so the other one takes 'Z' and the next
    // letter would fall outside the alphabet.
    sql(QStringLiteral("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS = IF(ETABLISSEMENT_ID = '0750001U', 'A', 'Z')"));
    dm->OuvrirEdition();
    dm->AjoutNumEtab(QStringLiteral("0331234M"));
    EXPECT_THROW(dm->AjouterEtablissement(QStringLiteral("0331234M"), QStringLiteral("X"), false, true), EDBRemonter);
    dm->AnnulerEdition();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0331234M'")), QStringLiteral("0"));
    // Going one character past 'Z' would give '[' in ASCII; this makes sure that no such value was
    // written to any row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE LETTRE_ENCAISSEMENTS > 'Z'")), QStringLiteral("0"));
}

// After a refused save the dialog works in a new transaction: the row created at the code's entry
// went with the rolled-back one, so the save cannot succeed on it and the code is asked again.
TEST_F(Etablissements, AfterARefusedSaveNothingIsWrittenOnTheVanishedRow) {
    sql(QStringLiteral("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS = 'Z' WHERE ETABLISSEMENT_ID <> '0750001U'"));
    // Another establishment holds 'Z', so asking for general accounts on a new one has to fail.
    sql(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_GENE, LETTRE_ENCAISSEMENTS) "
                       "VALUES ('0590012T', 2, 'PLEIN', 'O', 'Z')"));
    dm->OuvrirEdition();
    dm->AjoutNumEtab(QStringLiteral("0331234M"));
    EXPECT_THROW(dm->AjouterEtablissement(QStringLiteral("0331234M"), QStringLiteral("X"), true, true), EDBRemonter);
    dm->AnnulerEdition();
    dm->OuvrirEdition();
    try {
        // General accounts are off this time, so the lack of a letter can no longer be the cause:
        // the refusal comes from the row, which the rollback took away.
        dm->AjouterEtablissement(QStringLiteral("0331234M"), QStringLiteral("X"), true, false);
        ADD_FAILURE() << "the row is gone";
    } catch (const EDBRemonter& e) {
        EXPECT_STREQ(e.what(), "Vous manipulez des informations qui ont été supprimées, données non mises à jour !");
    }
    // A refused write leaves the new transaction open, and the code can be entered again and saved
    // in it without another OuvrirEdition.
    EXPECT_TRUE(poste->dm->InTransaction());
    dm->AjoutNumEtab(QStringLiteral("0331234M"));
    dm->AjouterEtablissement(QStringLiteral("0331234M"), QStringLiteral("X"), true, false);
    dm->ValiderEdition();
    EXPECT_EQ(champ(QStringLiteral("0331234M"), QStringLiteral("COMPTA_BUD")), QStringLiteral("O"));
    dm->OuvrirEdition();
    // The code is now committed, so entering it a second time is refused at once, before any save.
    EXPECT_THROW(dm->AjoutNumEtab(QStringLiteral("0331234M")), EDBRemonter);
    dm->AnnulerEdition();
}

TEST_F(Etablissements, ACancelledCreationWithTwoCashOfficesLeavesNothing) {
    dm->OuvrirEdition();
    dm->AjoutNumEtab(QStringLiteral("0590012T"));
    // Cash offices can be attached as soon as the code's row exists, even though
    // AjouterEtablissement has not yet completed the establishment.
    dm->CreerRegie(QStringLiteral("0590012T"), QStringLiteral("MARTIN"));
    dm->CreerRegie(QStringLiteral("0590012T"), QStringLiteral("DURAND"));
    // Regies reads inside the open transaction, so it sees both rows before any commit.
    EXPECT_EQ(dm->Regies(QStringLiteral("0590012T")).size(), 2u);
    // A name already used in the establishment is refused without undoing the earlier writes: the
    // next line still finds MARTIN. Creation has no cash office of its own to leave out of the
    // search, hence the id 0.
    EXPECT_THROW(dm->CreerRegie(QStringLiteral("0590012T"), QStringLiteral("DURAND")), EDBRemonter);
    EXPECT_TRUE(dm->RegMemeNom(true, QStringLiteral("0590012T"), QStringLiteral("MARTIN"), 0));
    dm->AnnulerEdition();
    // The cash-office tables are counted whole because reset() emptied them; the establishments
    // are filtered because the agency's row remains.
    for (const char* t : {"ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0590012T'", "REGIES", "REGIES_COMPTES"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), QStringLiteral("0")) << t;
}

TEST_F(Etablissements, ANewCashOfficeGetsOneAccountPerNomenclatureNumber) {
    creer(QStringLiteral("0590012T"), true, false);
    // No loading is needed here: the module still holds the establishment that creer() wrote.
    dm->OuvrirEdition();
    const int id = dm->CreerRegie(QStringLiteral("0590012T"), QStringLiteral("MARTIN"));
    dm->ValiderEdition();
    // Comparing the sorted lists of numbers, not just counts, shows a missing, foreign or repeated
    // account. The nomenclature's numbers are cast so that both sides are listed and ordered as
    // integers.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM REGIES_COMPTES WHERE VAVUV_ID = %1").arg(id)),
              scalar(QStringLiteral("SELECT GROUP_CONCAT(CAST(NUMERO AS INT) ORDER BY CAST(NUMERO AS INT)) FROM NOMENCLATURE_REGIES")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CLOTUREE FROM REGIES WHERE VAVUV_ID = %1").arg(id)), QStringLiteral("N"));
}

TEST_F(Etablissements, DeletionRefusalsAsATable) {
    struct Cas {
        const char* code;
        const char* preparation;
        const char* refus;
    };
    sql(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME) VALUES ('0590012T', 2, 'A'), "
                       "('0331234M', 3, 'B'), ('02A0001M', 4, 'C'), ('0750002X', 5, 'D')"));
    // The authorisation date is what marks a cash office as having worked.
    sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, DATE_HABILITATION) VALUES "
                       "(1, '02A0001M', 'TRAVAILLE', '2018-01-10')"));
    // Each case gives an establishment one reason not to be deleted and expects the text for it.
    // Entries and budget operations both lead to the general-accounts text. The last two need no
    // preparation: the dated cash office was inserted above, and reset() made 0750001U the agency.
    for (const Cas& c :
         {Cas{"0590012T", "INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (1, '0590012T', 'I')",
              "Suppression impossible, l'établissement a travaillé en comptabilité budgetaire"},
          Cas{"0331234M", "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID) VALUES (1, '0331234M')",
              "Suppression impossible, l'établissement a travaillé en comptabilité générale"},
          Cas{"0750002X", "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM) VALUES (1, '0750002X')",
              "Suppression impossible, l'établissement a travaillé en comptabilité générale"},
          Cas{"02A0001M", "", "Suppression impossible, l'établissement a une régie qui a travaillé"},
          Cas{"0750001U", "", "Suppression impossible, l'établissement est agence"}}) {
        if (*c.preparation) sql(QString::fromUtf8(c.preparation));
        QString refus;
        // The refusal is returned, not thrown, so the work returns false to stop the commit, and
        // EnTransaction passes that false on. The text is captured by reference to be read
        // afterwards.
        ASSERT_FALSE(dm->EnTransaction([&] {
            refus = dm->SupprimerEtablissement(QString::fromLatin1(c.code));
            return refus.isEmpty();
        }));
        EXPECT_EQ(refus, QString::fromUtf8(c.refus)) << c.code;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '%1'").arg(c.code)),
                  QStringLiteral("1"));
    }
}

TEST_F(Etablissements, DeletingAnUnusedEstablishmentRemovesItsCashOfficesAndAccesses) {
    // General accounts are on so that there is a payee to remove; the agency's row was inserted
    // directly and has none, which lets the payee table be counted whole below.
    creer(QStringLiteral("0590012T"), true, true);
    dm->OuvrirEdition();
    dm->CreerRegie(QStringLiteral("0590012T"), QStringLiteral("MARTIN"));
    dm->ValiderEdition();
    sql(QStringLiteral("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (1, 'P')"));
    sql(QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (7, 'U')"));
    sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (7, '0590012T', 1)"));
    ASSERT_TRUE(dm->EnTransaction([&] { return dm->SupprimerEtablissement(QStringLiteral("0590012T")).isEmpty(); }));
    for (const char* t : {"ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0590012T'", "REGIES", "REGIES_COMPTES", "ACCEDE",
                          "BENEFICIAIRES_PAIEMENTS"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), QStringLiteral("0")) << t;
}

// A user whose authorisation named only the deleted cash office reaches none, not all.
TEST_F(Etablissements, DeletingACashOfficeLeavesItsAuthorisationsOnAnEmptiedSet) {
    creer(QStringLiteral("0590012T"), true, false);
    dm->OuvrirEdition();
    const int seule = dm->CreerRegie(QStringLiteral("0590012T"), QStringLiteral("SEULE"));
    dm->CreerRegie(QStringLiteral("0590012T"), QStringLiteral("AUTRE"));
    dm->ValiderEdition();
    sql(QStringLiteral("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) VALUES (1, 'P')"));
    sql(QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (7, 'U')"));
    sql(QStringLiteral("INSERT INTO RESTRICTIONS_REGIES (RESTRICTION_VAVUV_ID) VALUES (77)"));
    // Set 77 holds this one cash office, and the user's access below points at the set, so the
    // deletion empties it.
    sql(QStringLiteral("INSERT INTO PROFILS_POUR_REGIES (RESTRICTION_VAVUV_ID, VAVUV_ID) VALUES (77, %1)").arg(seule));
    sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_VAVUV_ID) VALUES "
                       "(7, '0590012T', 1, 77)"));
    dm->OuvrirEdition();
    dm->SupprimerRegie(seule);
    dm->ValiderEdition();
    // The access must still name set 77 after its last member is gone: clearing the reference
    // would lift the restriction.
    EXPECT_EQ(scalar(QStringLiteral("SELECT RESTRICTION_VAVUV_ID FROM ACCEDE WHERE UTILISATEUR_ID = 7")), QStringLiteral("77"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROFILS_POUR_REGIES")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM REGIES")), QStringLiteral("1"));

    // A cash office that worked can be neither renamed nor deleted.
    const int autre = scalar(QStringLiteral("SELECT VAVUV_ID FROM REGIES")).toInt();
    // Dating the remaining cash office is enough to make it count as having worked.
    sql(QStringLiteral("UPDATE REGIES SET DATE_HABILITATION = '2018-02-01'"));
    EXPECT_FALSE(dm->VavuvSansHabilitation(autre));
    dm->OuvrirEdition();
    EXPECT_THROW(dm->SupprimerRegie(autre), EDBRemonter);
    dm->AnnulerEdition();
    // The refused deletion must not have removed some accounts before failing: there is still one
    // for each number of the nomenclature.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM REGIES_COMPTES WHERE VAVUV_ID = %1").arg(autre)),
              scalar(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURE_REGIES")));
}

TEST_F(Etablissements, APayeeStillReferredToIsLoggedAndTheChangeGoesOn) {
    creer(QStringLiteral("0590012T"), true, true);
    const QString payee = scalar(QStringLiteral("SELECT BENEFICIAIRE_PAIEMENT_ID FROM BENEFICIAIRES_PAIEMENTS WHERE "
                                                "ETABLISSEMENT_ID = '0590012T' AND NUMERO = '00000A'"));
    // reset() does not clear this table, so a row left by an interrupted run is removed before the
    // same id is inserted again.
    sql(QStringLiteral("DELETE FROM DESTINATAIRES_PAIEMENTS WHERE DESTINATAIRE_PAIEMENT_ID = 9101"));
    // This row refers to the payee, so the database refuses to delete the payee when general
    // accounts are switched off.
    sql(QStringLiteral("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (9101, %1)")
            .arg(payee));
    dm->OuvrirEdition();
    dm->ChargerEtablissement(QStringLiteral("0590012T"));  // as its dialog opens it
    // Unlike an account already used by an entry, a payee that cannot be deleted does not stop the
    // save: the failure is logged and the transaction can still be committed.
    EXPECT_NO_THROW(dm->ModifierEtablissement(QStringLiteral("0590012T"), QStringLiteral("RENOMME"), true, false, true));
    dm->ValiderEdition();
    // Removed here because the next reset() deletes the payees with key checks off and would leave
    // this row pointing at nothing.
    sql(QStringLiteral("DELETE FROM DESTINATAIRES_PAIEMENTS WHERE DESTINATAIRE_PAIEMENT_ID = 9101"));
    // The establishment's change is kept; the payee stays, and the log says why.
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("PATRONYME")), QStringLiteral("RENOMME"));
    EXPECT_EQ(champ(QStringLiteral("0590012T"), QStringLiteral("COMPTA_GENE")), QStringLiteral("N"));
    EXPECT_EQ(payees(QStringLiteral("0590012T")), QStringLiteral("1"));
    EXPECT_TRUE(poste->logged(QStringLiteral("TORVANE : Erreur à la suppression du bénéficiaire Divers Créanciers de 0590012T")));
}
