// Daily receipt sheets: an edition of the user's establishments writes its sheets and attachments
// before the print and its entries only at "Terminer"; hand-computed entries (two receipts on one
// pair of accounts, an annex receipt split between two sheets and two establishments, the "pour
// ordre" sheet numbered 0), an abandoned edition that leaves nothing, and the flag 'E' against a
// session validation of another workstation.
#include <gtest/gtest.h>

#include <QDateTime>
#include <string>

#include "framework/main_data_module.h"
#include "ledrin/ledger/session_validation.h"
#include "ledrin/receipts/posting/daily_sheets.h"
#include "ledrin/receipts/tests/support_receipts.h"

using namespace receipts_test;
using namespace qor::ledrin::posting;

namespace {

const char* const kAnnexe = "0750003C";  // annex service of the agency, with its own accounts
const char* const kAutre = "0750005E";   // not one of the user's establishments

QStringList Utilisateur() {
    return {QString::fromLatin1(kAgence), QString::fromLatin1(kCollege), QString::fromLatin1(kAnnexe)};
}

const QDateTime kMoment(QDate(2018, 6, 15), QTime(10, 30, 0));

class FichesQuotidiennes : public ::testing::Test {
  protected:
    static void Nettoyer() {
        for (const char* s :
             {"DELETE FROM W_FLAGS WHERE ETABLISSEMENT_ID LIKE '07500%'",
              "DELETE FROM LIGNES_ECRITURES WHERE ECRITURE_ID IN (SELECT ECRITURE_ID FROM ECRITURES WHERE "
              "ETABLISSEMENT_ID IN ('0750001A', '0750002B', '0750003C', '0750005E'))",
              "DELETE FROM ECRITURES WHERE ETABLISSEMENT_ID IN ('0750001A', '0750002B', '0750003C', '0750005E')",
              "DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_COMPTABLES", "DELETE FROM TROP_PERCUS",
              "DELETE FROM FICHES_ENCAISSEMENTS", "DELETE FROM SACD_SANS_PJ WHERE SACD_ID = '0750003C'",
              "DELETE FROM VERSIONS_CREANCES WHERE CREANCE_ID >= 991000",
              "DELETE FROM CREANCES WHERE CREANCE_ID >= 991000",
              "UPDATE ETABLISSEMENTS SET COMPTE_ETJUM_ID = NULL WHERE ETABLISSEMENT_ID = '0750003C'",
              "DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID >= 992000 AND COMPTE_CG_ID < 993000",
              "DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID = 99201",
              "DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = 99201",
              "UPDATE COMPTES_CG SET TELEPAIEMENT = 'N' WHERE COMPTE_CG_ID = 991004",
              "UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'N' WHERE ETABLISSEMENT_ID IN ('0750001A', '0750002B')"})
            Sql(QString::fromLatin1(s));
    }
    void SetUp() override {
        Nettoyer();
        PreparerBase();  // the college's bank 5151 (991001) and receivable account 41191 (991004)
        Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, "
                           "COMPTA_GENE, COMPTA_BUD, TYPE_STRUCTURE) VALUES "
                           "('0750003C', 3, '0750001A', 'SERVICE ANNEXE', 'PARIS', 'O', 'O', 3), "
                           "('0750005E', 5, '0750001A', 'LYCEE AUTRE', 'LYON', 'O', 'O', 1)"));
        Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES "
                           "(99201, '18599', 'Tresorerie des services')"));
        Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (99201, 'TRSRV')"));
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) VALUES "
                           "(992002, '0750002B', '7067', 'Ventes', '7'), (992010, '0750001A', '5151', 'Banque', '5'), (992011, '0750001A', '18510', 'Liaison', '1'), "
                           "(992020, '0750003C', '7067', 'Ventes', '7'), (992021, '0750003C', '18599', 'Tresorerie', '1'), "
                           "(992030, '0750005E', '5151', 'Banque', '5'), (992031, '0750005E', '7067', 'Ventes', '7')"));
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_ETJUM_ID = 992011 WHERE ETABLISSEMENT_ID = '0750003C'"));
        Sql(QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0750003C', '0750001A')"));
        Creance(991301, "C-1", 25, 0, 991004);
        // The college's receipts 1 and 2 on the bank, the annex's receipt 3 paid into the agency's
        // bank, receipt 4 of an establishment of another user.
        Recu(992101, 1, 2, 991001, "MARTIN");
        Recu(992102, 2, 2, 991001, "DURAND");
        Recu(992103, 3, 3, 992010, "PETIT");
        Recu(992104, 4, 5, 992030, "AUTRE");
        Ligne(992401, "ENCAISSEMENT_COMPTABLE_ID", 992101, 100, 992002, "CANTINE");
        Ligne(992402, "ENCAISSEMENT_COMPTABLE_ID", 992102, 50, 992002, "CANTINE");
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, CREANCE_ID, "
                           "MONTANT) VALUES (992403, 992102, 991301, 25)"));
        Ligne(992404, "ENCAISSEMENT_COMPTABLE_ID", 992103, 40, 992020, "ATELIER");
        Ligne(992405, "ENCAISSEMENT_COMPTABLE_ID", 992104, 70, 992031, "AUTRE");
        // A "pour ordre" receipt of the college on the same pair of accounts as receipts 1 and 2.
        Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, COMPTE_CG_ID, "
                           "DATE_SAISIE) VALUES (992201, '0750002B', 1, 30, 'BERNARD', 991001, '2018-06-14')"));
        Ligne(992406, "TROP_PERCU_ID", 992201, 30, 992002, "SEJOUR");
        // The college's last daily sheet is number 4; its last draft is number 7.
        Sql(QStringLiteral("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, TYPE, "
                           "NUMERO, EDITION_ID) VALUES (992501, '0750002B', '2018-06-10 09:00:00', 'FQE', 4, 1)"));
        Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, DATE_SAISIE, "
                           "NUMERO_ECRITURE, ORIGINE, BILAN_ENTREE) VALUES (992601, '0750002B', 'G', 7, '2018-06-12', 0, "
                           "'SA', 'N')"));
    }
    void TearDown() override { Nettoyer(); }

    static void Recu(long long id, int numero, int etab, long long compte, const char* tireur) {
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                           "MONTANT, TIREUR, DATE_SAISIE) VALUES (%1, %2, %3, %4, 0, '%5', '2018-06-14')")
                .arg(id)
                .arg(numero)
                .arg(etab)
                .arg(compte)
                .arg(QString::fromLatin1(tireur)));
    }
    static void Ligne(long long id, const char* lien, long long recu, int montant, long long compte, const char* ref) {
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, %1, MONTANT, COMPTE_CG_ID, REFERENCE) "
                           "VALUES (%2, %3, %4, %5, '%6')")
                .arg(QString::fromLatin1(lien))
                .arg(id)
                .arg(recu)
                .arg(montant)
                .arg(compte)
                .arg(QString::fromLatin1(ref)));
    }
    // The drafts written by the posting, in order: "establishment draft debit-account credit-account
    // amount reference".
    static QString Ecritures() {
        return Texte(QStringLiteral(
            "SELECT GROUP_CONCAT(CONCAT_WS(' ', E.ETABLISSEMENT_ID, E.NUMERO_BROUILLARD, D.COMPTE_CG_ID, C.COMPTE_CG_ID, "
            "FORMAT(D.DEBIT, 2), D.REFERENCE, C.CREDIT = D.DEBIT, C.REFERENCE = D.REFERENCE) ORDER BY E.ETABLISSEMENT_ID, "
            "E.NUMERO_BROUILLARD SEPARATOR ' | ') FROM ECRITURES E JOIN LIGNES_ECRITURES D ON D.ECRITURE_ID = "
            "E.ECRITURE_ID AND D.NUMERO_LIGNE = 1 AND D.CREDIT IS NULL JOIN LIGNES_ECRITURES C ON C.ECRITURE_ID = "
            "E.ECRITURE_ID AND C.NUMERO_LIGNE = 2 AND C.DEBIT IS NULL WHERE E.ORIGINE = 'EN' AND E.VALEURS = 'G' AND "
            "E.NUMERO_ECRITURE = 0 AND E.DATE_SAISIE = '2018-06-15'"));
    }
    static QString Fiches() {
        return Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', ETABLISSEMENT_ID, TYPE, NUMERO, VALIDE, "
                                    "RECEPTION_VAVUV_ID IS NULL, DATE_EDITION) ORDER BY ETABLISSEMENT_ID, TYPE SEPARATOR ' | ') "
                                    "FROM FICHES_ENCAISSEMENTS WHERE FICHE_ENCAISSEMENT_ID <> 992501"));
    }
    static QString Fiche(const char* etab, const char* type) {
        return Texte(QStringLiteral("SELECT FICHE_ENCAISSEMENT_ID FROM FICHES_ENCAISSEMENTS WHERE ETABLISSEMENT_ID = '%1' "
                                    "AND TYPE = '%2' AND FICHE_ENCAISSEMENT_ID <> 992501")
                         .arg(QString::fromLatin1(etab), QString::fromLatin1(type)));
    }
    static long long Attente() {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NULL"));
    }
    static qor::SessionContext Ctx() {
        qor::SessionContext s = College();
        s.etablissementId = QString::fromLatin1(kAgence);
        return s;
    }
};

TEST_F(FichesQuotidiennes, PostsTheUsersPendingLinesIntoHandComputedEntries) {
    Poste a;
    TdmFichesQuotidiennes dm(*a.dm, Ctx(), Utilisateur());
    EXPECT_EQ(dm.EtablissementsEnAttente(), Utilisateur()) << "sorted; the other user's establishment left out";
    EXPECT_TRUE(dm.ControleValidationSession());
    EXPECT_TRUE(dm.ControleDateFiches(QString::fromLatin1(kCollege)));
    {
        EditionFQE edition(dm, kMoment);
        ASSERT_EQ(edition.Items().size(), 6u);  // the split receipt makes two items
        // Written before the print: the sheets and the attachments, in the edition's transaction.
        EXPECT_EQ(Fiches(), QString());  // another workstation sees nothing yet
        edition.Terminer();
    }
    EXPECT_EQ(Fiches(),
              "0750001A FQE 1 O 1 2018-06-15 10:30:00 | 0750002B FQE 5 O 1 2018-06-15 10:30:00 | "
              "0750002B FQEPO 0 O 1 2018-06-15 10:30:00 | 0750003C FQE 1 O 1 2018-06-15 10:30:00");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(DISTINCT EDITION_ID) FROM FICHES_ENCAISSEMENTS WHERE "
                                    "FICHE_ENCAISSEMENT_ID <> 992501")),
              1);
    // College: the receivable line (41191 sorts before 7067), then receipts 1 and 2 together, then the
    // "pour ordre" receipt apart (its sheet comes after every ordinary one). The annex's receipt paid
    // into the agency's bank: the annex debits its services' treasury, the agency credits the link.
    EXPECT_EQ(Ecritures(),
              "0750001A 1 992010 992011 40.00 FQE n° 1 1 1 | "
              "0750002B 8 991001 991004 25.00 FQE n° 5 1 1 | 0750002B 9 991001 992002 150.00 FQE n° 5 1 1 | "
              "0750002B 10 991001 992002 30.00 FQE Pour Ordre 1 1 | "
              "0750003C 1 992021 992020 40.00 FQE n° 1 1 1");
    const QString college = Fiche(kCollege, "FQE"), annexe = Fiche(kAnnexe, "FQE"), agence = Fiche(kAgence, "FQE");
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', LIGNE_ENCAISSEMENT_ID, COALESCE(FICHE_ETAB_ID, '-'), "
                                   "COALESCE(FICHE_AGENCE_ID, '-'), COALESCE(VERSION_CREANCE_ID, '-')) ORDER BY 1 SEPARATOR "
                                   "' | ') FROM LIGNES_ENCAISSEMENTS")),
              QStringLiteral("992401 %1 - - | 992402 %1 - - | 992403 %1 - 991301 | 992404 %2 %3 - | 992405 - - - | "
                             "992406 %4 - -")
                  .arg(college, annexe, agence, Fiche(kCollege, "FQEPO")));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(COALESCE(DATE_VALIDATION, '-') ORDER BY ENCAISSEMENT_COMPTABLE_ID) "
                                   "FROM ENCAISSEMENTS_COMPTABLES")),
              "2018-06-15,2018-06-15,2018-06-15,-");
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_VALIDATION FROM TROP_PERCUS WHERE TROP_PERCU_ID = 992201")), "2018-06-15");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID LIKE '07500%'")), 0);

    // The tree and its grids: the split receipt counts in both its sheets.
    const auto arbre = dm.ConstruireArbre();
    QStringList libelles;
    for (const auto& n : arbre) libelles << n.libelle;
    EXPECT_EQ(libelles.join(QLatin1Char('/')).toStdString(),
              std::string("FQE/En attente/Encaissement/Encaissement pour ordre/Edité le 15/06/2018/Etablissement "
                                "0750001A/FQE n° 1/Etablissement 0750002B/FQE n° 5/Pour Ordre/Etablissement 0750003C/"
                                "FQE n° 1/Edité le 10/06/2018/Etablissement 0750002B/FQE n° 4"));
    std::vector<TLigneFicheFQE> fiches;
    std::vector<TLigneEncaisFQE> lignes;
    qor::Currency total;
    EXPECT_TRUE(dm.OuvrirGrille(arbre[4], &fiches, nullptr, &total));
    EXPECT_EQ(fiches.size(), 4u);
    EXPECT_EQ(total, qor::Currency::fromUnits(40 + 175 + 30 + 40));
    EXPECT_TRUE(dm.OuvrirGrille(arbre[6], nullptr, &lignes, &total));  // the agency's sheet: the support half
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].ligne, 992404);
    EXPECT_FALSE(dm.OuvrirGrille(arbre[1], nullptr, &lignes, &total)) << "posted receipts leave the pending list";

    // A reprint of the agency's sheets gives the support half only and writes nothing.
    const auto items = dm.Reedition(arbre[4].edition, QString::fromLatin1(kAgence));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].debitId, 992010);
    EXPECT_EQ(items[0].creditId, 992011);
    EXPECT_EQ(dm.Reedition(arbre[4].edition, QString()).size(), 6u);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS")), 5);
}

TEST_F(FichesQuotidiennes, PendingListsAndChecksKeepToTheUsersEstablishments) {
    Poste a;
    TdmFichesQuotidiennes dm(*a.dm, Ctx(), Utilisateur());
    const auto arbre = dm.ConstruireArbre();
    std::vector<TLigneEncaisFQE> lignes;
    qor::Currency total;
    ASSERT_TRUE(dm.OuvrirGrille(arbre[1], nullptr, &lignes, &total));
    EXPECT_EQ(lignes.size(), 5u);
    EXPECT_EQ(total, qor::Currency::fromUnits(100 + 50 + 25 + 40 + 30));
    ASSERT_TRUE(dm.OuvrirGrille(arbre[3], nullptr, &lignes, &total));  // "Encaissement pour ordre"
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_TRUE(lignes[0].pourOrdre);
    EXPECT_FALSE(dm.ExisteTropPercuNonAffecte());
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES "
                       "(992202, '0750005E', 1, 10)"));
    EXPECT_FALSE(dm.ExisteTropPercuNonAffecte()) << "another user's establishment";
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES "
                       "(992203, '0750002B', 2, 10)"));
    EXPECT_TRUE(dm.ExisteTropPercuNonAffecte());

    struct Cas {
        const char* sql;
        bool session, dates;
    };
    const Cas cas[] = {
        // A session validated after the working date in the support of the split receipt.
        {"INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
         "DATE_VALIDATION, ORIGINE) VALUES (992602, '0750001A', 'G', 1, 3, '2018-06-20', 'SA')",
         false, true},
        // ... in the other user's establishment: not ours.
        {"INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
         "DATE_VALIDATION, ORIGINE) VALUES (992603, '0750005E', 'G', 1, 3, '2018-06-20', 'SA')",
         true, true},
        // A daily sheet edited at a later working date; the same day's end is not later.
        {"INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, TYPE, NUMERO, EDITION_ID) "
         "VALUES (992502, '0750002B', '2018-06-15 23:59:59', 'FQEPO', 0, 992503)",
         true, true},
        {"INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, TYPE, NUMERO, EDITION_ID) "
         "VALUES (992502, '0750002B', '2018-06-16 08:00:00', 'FQEPO', 0, 992503)",
         true, false},
    };
    for (const Cas& c : cas) {
        Sql(QString::fromLatin1(c.sql));
        EXPECT_EQ(dm.ControleValidationSession(), c.session) << c.sql;
        EXPECT_EQ(dm.ControleDateFiches(QString::fromLatin1(kCollege)), c.dates) << c.sql;
        Sql(QStringLiteral("DELETE FROM ECRITURES WHERE ECRITURE_ID IN (992602, 992603)"));
        Sql(QStringLiteral("DELETE FROM FICHES_ENCAISSEMENTS WHERE FICHE_ENCAISSEMENT_ID = 992502"));
    }
}

// The online-payment notice names an establishment with a pending line on an online-payment
// receivable only when the establishment itself takes online payments.
TEST_F(FichesQuotidiennes, OnlinePaymentNoticeNeedsTheEstablishmentsOwnOnlinePayment) {
    Poste a;
    TdmFichesQuotidiennes dm(*a.dm, Ctx(), Utilisateur());
    EXPECT_TRUE(dm.EtablissementsCreanceTelepaiement().empty());
    Sql(QStringLiteral("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = 991004"));
    EXPECT_TRUE(dm.EtablissementsCreanceTelepaiement().empty()) << "the college takes no online payment";
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    const auto etablissements = dm.EtablissementsCreanceTelepaiement();
    ASSERT_EQ(etablissements.size(), 1u);
    EXPECT_EQ(etablissements[0].first, QString::fromLatin1(kCollege));
}

TEST_F(FichesQuotidiennes, AnEditionNotFinishedLeavesNothing) {
    Poste a;
    TdmFichesQuotidiennes dm(*a.dm, Ctx(), Utilisateur());
    { EditionFQE edition(dm, kMoment); }  // preview closed, "Précédent" or "Annuler"
    EXPECT_EQ(Fiches(), QString());
    EXPECT_EQ(Ecritures(), QString());
    EXPECT_EQ(Attente(), 6);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE DATE_VALIDATION IS NOT NULL")), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID LIKE '07500%'")), 0);
    // "Editer" again takes a new edition and the same numbers.
    EditionFQE encore(dm, kMoment);
    encore.Terminer();
    EXPECT_EQ(Texte(QStringLiteral("SELECT NUMERO FROM FICHES_ENCAISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B' AND "
                                   "TYPE = 'FQE' AND FICHE_ENCAISSEMENT_ID <> 992501")),
              "5");
    // Nothing left to post: an empty edition writes nothing.
    EditionFQE vide(dm, kMoment);
    EXPECT_TRUE(vide.Vide());
    vide.Terminer();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS")), 5);
}

TEST_F(FichesQuotidiennes, TwoUsersTheFlagOfOneEstablishmentRefusesTheOther) {
    Poste a, b;
    TdmFichesQuotidiennes dm(*a.dm, Ctx(), Utilisateur());
    // B validates the annex's session (its flag 'E' held): A's edition is refused, nothing written
    // and none of A's flags stays.
    b.dm->StartTrans(true);
    ASSERT_TRUE(b.dm->PoserFlag(QString::fromLatin1(kAnnexe), QStringLiteral("E")));
    b.dm->CommitTrans();
    EXPECT_THROW(EditionFQE(dm, kMoment), EFlagFQE);
    EXPECT_EQ(Fiches(), QString());
    EXPECT_EQ(Attente(), 6);
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(ETABLISSEMENT_ID) FROM W_FLAGS WHERE ETABLISSEMENT_ID LIKE '07500%'")),
              QString::fromLatin1(kAnnexe));
    b.dm->StartTrans(true);
    b.dm->LibererFlag(QString::fromLatin1(kAnnexe), QStringLiteral("E"));
    b.dm->CommitTrans();

    // A's edition under way: B's session validation of the support is "déjà en cours".
    EditionFQE edition(dm, kMoment);
    qor::SessionContext agence = Ctx();
    qor::ledrin::ledger::TdmAssistValidSession validation(*b.dm, agence);
    const auto r = validation.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.messageUtilisateur, qor::ledrin::ledger::msg::FlagE);
    edition.Terminer();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'EN' AND NUMERO_ECRITURE = 0")), 5);
}

// A draft another workstation is writing meanwhile with the college's next number: the posting is
// refused as a change by another user, and nothing of the edition stays.
TEST_F(FichesQuotidiennes, ADraftWrittenMeanwhileRefusesThePostingWholly) {
    Poste a, b;
    TdmFichesQuotidiennes dm(*a.dm, Ctx(), Utilisateur());
    EditionFQE edition(dm, kMoment);
    b.dm->StartTrans(true);
    b.dm->MyConnection().Execute(QStringLiteral(
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, DATE_SAISIE, NUMERO_ECRITURE, "
        "ORIGINE, BILAN_ENTREE) VALUES (992604, '0750002B', 'G', 8, '2018-06-15', 0, 'SA', 'N')"));
    EXPECT_THROW(edition.Terminer(), qor::EDBMAJDeadLock);
    b.dm->Rollback();
    EXPECT_FALSE(a.dm->InTransaction());
    EXPECT_EQ(Fiches(), QString());
    EXPECT_EQ(Ecritures(), QString());
    EXPECT_EQ(Attente(), 6);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE DATE_VALIDATION IS NOT NULL")), 0);
}

}  // namespace
