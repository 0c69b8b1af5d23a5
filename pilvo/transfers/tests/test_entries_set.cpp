// The entries set as the writer leaves it, read back by dbfread: every file's fields in their order
// with their types and widths; the slip of the real mandating run with its references, sums and the
// bank data the mandate kept; the families of revenue orders, reimputations and repayments; the
// register row and the stamps of exactly the documents written; a reprise that rewrites its set
// alone; two senders at once; a failure that leaves nothing.
#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <thread>

#include "db/books_check.h"
#include "db/testing/test_database.h"
#include "entries_fixture.h"
#include "framework/exceptions.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/transfers/entries_transfer_report.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::transfers;
using namespace entries_test;

namespace {

const QDate kDebut(2024, 1, 1);
const QDate kFin(2024, 3, 15);

class JeuEcritures : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerBudget();
        ViderTransferts();
        auto& c = Base();
        // An older slip 11 with mandate 344, printed and already sent: the run makes slip 12 and mandates from 345.
        c.Execute(
            "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, TRANSFERT_ECRITURE_ID, DATE_EDITION) "
            "VALUES (9011, '0750001A', 11, 'MD', 999, '2024-01-05')");
        c.Execute(
            "INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO) VALUES (9344, "
            "'0750001A', 9011, 344)");
        // 5401: two lines on service AP and account 6068 (two activities), one on 6064; 5403 paid to
        // the payee 7 of DURAND.
        Ajouter({.id = 5401,
                 .numero = 1,
                 .reference = "Ballons",
                 .lignes = {{1, "100"}, {3, "20.5"}, {2, "50"}},
                 .noFacture = "F-2024-01"});
        Ajouter(
            {.id = 5403, .numero = 3, .fournisseur = 3, .tiers = 7, .origine = "M", .lignes = {{4, "30"}}});
        state = std::make_unique<qor::testing::ProgramState>();
        mandatement = std::make_unique<mandating::TdmMandatement>(*state->dm, state->Context());
        const auto r = mandatement->Mandater(kDebut, kFin);
        ASSERT_EQ(r.issue, mandating::TIssueMandatement::Cree) << r.message.toStdString();
        ASSERT_EQ(r.numeroBordereau, 12);
        bordereau = r.bordereauId;
        // After the run the supplier's bank changes: the set carries what the mandate kept.
        c.Execute(
            "UPDATE FOURNISSEURS SET IBAN = 'FR7610107001011234567890129', DOMICILIATION = 'BRED' WHERE "
            "FOURNISSEUR_ID = 1");
        // A line a reimputation made later on the mandated liquidation: not an entry of the mandate.
        c.Execute(
            "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
            "MONTANT, "
            "REIMPUTATION_ID) VALUES (54019, 5401, 1, 7, 1)");
        dm = std::make_unique<TdmTransfertEcritures>(*state->dm, state->Context());
        dm->FixerCheminDBF(dossier.path());
    }
    void TearDown() override {
        dm.reset();
        mandatement.reset();
        state.reset();
    }
    QString Chemin(const char* fichier) const {
        return QDir(dossier.path()).filePath(QString::fromLatin1(fichier));
    }
    static std::int64_t Compte(const QString& sql) { return Entier(sql); }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<mandating::TdmMandatement> mandatement;
    std::unique_ptr<TdmTransfertEcritures> dm;
    std::int64_t bordereau = -1;
    QTemporaryDir dossier;
};

// Revenue documents of slip 3 (origin RC): order 7 carrying invoice for services 42 and its
// correction 3 on order 8; a reduction order on slip 1 (origin AR) for an entered revenue.
void AjouterRecettes() {
    auto& c = Base();
    const char* const sql[] = {
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (9103, '0750001A', "
        "3, 'RC'), "
        "(9201, '0750001A', 1, 'AR')",
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT, "
        "REFERENCE, DEBITEUR, "
        "ORIGINE) VALUES (9707, '0750001A', 7, 9103, 300, 'Location salle', 'MAIRIE DE PARIS', 'U'), "
        "(9708, '0750001A', 8, 9103, 45, 'Complément', 'MAIRIE DE PARIS', 'U'), "
        "(9709, '0750001A', 9, 9103, 80, 'Photocopies', 'ASSOCIATION DES PARENTS D''ELEVES DU LYCEE "
        "CONDORCET', 'T')",
        "INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, REFERENCE, NOM, ADRESSE, VILLE, CODE_POSTAL) VALUES "
        "(1, 'CLI-77', 'MAIRIE DE PARIS', '1 place de l''Hôtel de Ville', 'PARIS', '75004')",
        "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, DATE_SAISIE, "
        "CLIENT_MEMOIRE_ID, "
        "IMPUTATION_ID, ORDRE_RECETTES_ID) VALUES (9042, '0750001A', 42, 'BC 12', 300, '2024-03-01', 1, 1, "
        "9707), "
        "(9043, '0750001A', 43, 'BC 13', 10, '2024-03-02', 1, 1, NULL)",
        "INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, DATE_SAISIE, "
        "ETABLISSEMENT_ID, "
        "ORDRE_RECETTES_ID) VALUES (9903, 9042, 3, 45, '2024-03-05', '0750001A', 9708)",
        "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID, REFERENCE, "
        "DEBITEUR) "
        "VALUES (9601, '0750001A', 9709, 'Photocopies', 'APE')",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
        "VALUES "
        "(96011, 9601, 1, 50), (96012, 9601, 3, 30)",
        "INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, "
        "MONTANT, REFERENCE, "
        "DEBITEUR, ORIGINE) VALUES (9801, '0750001A', 2, 9201, 10, 'Erreur', 'APE', 'W')",
        "INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ORDRE_ANNUL_RECETTE_ID, "
        "RECETTE_IMPUTATION_ID, "
        "IMPUTATION_ID, MONTANT) VALUES (98011, 9801, 96011, 1, 10)",
    };
    for (const char* s : sql) c.Execute(QString::fromUtf8(s));
}

// The other families on top of the revenues: a certificate of three reimputations chained on the
// mandated line 54010 (non-budgetary, then two budgetary), a repayment order on slip 5 of that line,
// a reversal reception with a reversal mandate that the line of liquidation 5403 realises, and an
// external invoice on order 10 with a credit note on reduction order 3.
void AjouterAutresFamilles() {
    auto& c = Base();
    const char* const sql[] = {
        "INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES "
        "(9501, '0750001A', 4)",
        "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, NUMERO, LIQUIDATION_IMPUTATION_ID, "
        "CERTIFICAT_REIMPUTATION_ID) VALUES (1, 1, 'N', 1, 54010, 9501), (2, 1, 'O', 2, 54019, 9501), (3, 1, "
        "'O', 3, 54018, 9501)",
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
        "MONTANT, REIMPUTATION_ID) "
        "VALUES (54018, 5401, 2, 3, 2), (54017, 5401, 4, 2, 3)",
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (9301, '0750001A', "
        "5, 'RV')",
        "INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, "
        "MONTANT) "
        "VALUES (9311, '0750001A', 2, 9301, 20)",
        "INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, "
        "ORDRE_REVERSEMENT_ID, IMPUTATION_ID, "
        "REFERENCE, LIQUIDATION_IMPUTATION_ID) VALUES (9321, '0750001A', 1, 20, 9311, 1, 'Trop-perçu', "
        "54010)",
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES (9401, "
        "'0750001A', 'EX', 1, 'O')",
        "INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, FOURNISSEUR_ID, ETABLISSEMENT_ID, NO_MANDAT, "
        "NO_BORDEREAU, MONTANT, "
        "REFERENCE, RECEPTION_ID, IMPUTATION_ID, NO_LIQUIDATION, COMPTE_CAP) VALUES "
        "(9411, 1, '0750001A', 400, 30, 500, 'Charges 2023', 9401, 5, 77, '4081')",
        "UPDATE LIQUIDATIONS_IMPUTATIONS SET MANDAT_EXTOURNE_ID = 9411 WHERE LIQUIDATION_ID = 5403",
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT, "
        "REFERENCE, DEBITEUR, "
        "ORIGINE) VALUES (9710, '0750001A', 10, 9103, 60, 'Stage', 'SOCIETE DUVAL', 'V')",
        "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, ORDRE_RECETTES_ID, MONTANT, "
        "DEBITEUR, ADRESSE, "
        "CODE_POSTAL, VILLE, COMPTE_CL4) VALUES (9601, '0750001A', 'FE-2024-001', 9710, 60, 'SOCIETE DUVAL', "
        "'3 rue Haute', "
        "'75002', 'PARIS', '4111')",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, FACTURE_EXT_ID, IMPUTATION_ID, MONTANT) "
        "VALUES (96021, 9601, 1, 60)",
        "INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, "
        "MONTANT, REFERENCE, "
        "DEBITEUR, ORIGINE) VALUES (9802, '0750001A', 3, 9201, 15, 'Avoir', 'SOCIETE DUVAL', 'Y')",
        "INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, NUMERO, ORDRE_ANNUL_RECETTE_ID, RECETTE_IMPUTATION_ID, "
        "MONTANT) "
        "VALUES (9701, 1, 9802, 96021, 15)",
    };
    for (const char* s : sql) c.Execute(QString::fromUtf8(s));
}

}  // namespace

// Every file of the set with its fields in their order, types, widths and decimals, as another
// reader sees them.
TEST_F(JeuEcritures, EveryFileHasItsFieldsInOrderWithTheirTypesAndWidths) {
    const TResultatTransfert r = dm->Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfert::Effectue) << r.message.toStdString();
    for (const QString& nom : FichiersEcritures()) {
        SCOPED_TRACE(nom.toStdString());
        const FichierLu f = LireDbf(QDir(dossier.path()).filePath(nom));
        QStringList attendus;
        for (const TChampDBF& c : ChampsFichier(nom)) {
            const int decimales = c.type == 'N' ? c.decimales : 0;
            attendus << QStringLiteral("%1 %2 %3.%4")
                            .arg(QString::fromLatin1(c.nom))
                            .arg(QLatin1Char(c.type))
                            .arg(c.longueur)
                            .arg(decimales);
        }
        EXPECT_EQ(f.champs, attendus);
    }
    EXPECT_EQ(LireDbf(Chemin("TRECRI.DBF")).champs.join(QLatin1Char(',')).section(QLatin1Char(','), 0, 4),
              QStringLiteral("etsnum C 8.0,servcode C 6.0,ncmpte C 10.0,montant N 20.4,refecrit C 30.0"));
    EXPECT_EQ(LireDbf(Chemin("TRECRI.DBF")).champs.size(), 46);
    EXPECT_EQ(LireDbf(Chemin("TRECRI.DBF")).champs.last(), QStringLiteral("no_facture C 40.0"));
}

// The first set of the establishment is number 1: its register row, NUMERO and EXERCICE, the
// mandate slip's entries (one per liquidation and service/account, lines summed, reimputation lines
// left out) with the mandate's kept bank data, and the slip stamped.
TEST_F(JeuEcritures, TheFirstSetCarriesTheSlipAsTheMandatingLeftIt) {
    const TResultatTransfert r = dm->Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfert::Effectue) << r.message.toStdString();
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(
        Texte(QStringLiteral(
            "SELECT CONCAT(NUMERO, ' ', DATE_TRANSFERT, ' ', ETABLISSEMENT_ID) FROM TRANSFERTS_ECRITURES")),
        QStringLiteral("1 2024-03-15 0750001A"));
    EXPECT_EQ(Entier(QStringLiteral("SELECT TRANSFERT_ECRITURE_ID FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
                     {{"B", bordereau}}),
              r.transfertId);

    const FichierLu numero = LireDbf(Chemin("NUMERO.DBF"));
    ASSERT_EQ(numero.Nombre(), 1);
    EXPECT_EQ(numero.Ligne(0).value("etsnum").toString(), "0750001A");
    EXPECT_EQ(numero.Ligne(0).value("zetstrans").toInt(), 1);
    EXPECT_EQ(numero.Ligne(0).value("zdate").toString(), "2024-03-15");
    EXPECT_EQ(LireDbf(Chemin("EXERCICE.DBF")).Ligne(0).value("zexercice").toInt(), 2024);

    const FichierLu trecri = LireDbf(Chemin("TRECRI.DBF"));
    ASSERT_EQ(trecri.Nombre(), 3);
    QStringList lignes;
    for (int i = 0; i < trecri.Nombre(); ++i) {
        const QJsonObject o = trecri.Ligne(i);
        lignes << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                      .arg(o.value("refecrit").toString(), o.value("servcode").toString(),
                           o.value("ncmpte").toString(),
                           QString::number(o.value("montant").toDouble(), 'f', 2),
                           o.value("ecrcod").toString(), o.value("typDAO").toString(),
                           o.value("bord").toString(), o.value("nord").toString());
    }
    EXPECT_EQ(lignes, QStringList({"BORDEREAU   12 MANDAT   345|AP|6064|50.00|MD||12|345",
                                   "BORDEREAU   12 MANDAT   346|AP|6068|120.50|MD||12|346",
                                   "BORDEREAU   12 MANDAT   347|VS|6068|30.00|AO|M|12|347"}));
    const QJsonObject dupont = trecri.Ligne(1);
    EXPECT_EQ(dupont.value("etsnum").toString(), "0750001A");
    EXPECT_EQ(dupont.value("fgnum").toString(), "00001A");
    EXPECT_EQ(dupont.value("fgrsoc").toString(), "DUPONT");
    EXPECT_EQ(dupont.value("fgiban").toString(), "FR7630001007941234567890185");
    EXPECT_EQ(dupont.value("fgdomi").toString(), "BANQUE DE FRANCE");
    EXPECT_EQ(dupont.value("fgbic").toString(), "BDFEFRPPXXX");
    EXPECT_EQ(dupont.value("fgsepa").toString(), "O");
    EXPECT_EQ(dupont.value("fanum").toInt(), 1);
    EXPECT_EQ(dupont.value("trref").toString(), "Ballons");
    EXPECT_EQ(dupont.value("no_facture").toString(), "F-2024-01");
    EXPECT_EQ(dupont.value("chags").toString(), "G");
    EXPECT_EQ(dupont.value("ftrsoc").toString(), "");
    EXPECT_FALSE(dupont.value("deja").toBool());
    EXPECT_TRUE(dupont.value("fantnum").isNull());
    // Paid to a payee: the supplier's own bank data, the payee's as the mandate kept them.
    const QJsonObject durand = trecri.Ligne(2);
    EXPECT_EQ(durand.value("fgiban").toString(), "FR1420041010050500013M02606");
    EXPECT_EQ(durand.value("ftrsoc").toString(), "TIERS SA");
    EXPECT_EQ(durand.value("ftiban").toString(), "FR7630066100410001057380116");
    EXPECT_EQ(durand.value("ftdomi").toString(), "CIC NANTES");

    // The suppliers file carries the supplier as it stands now; the payee of DURAND in TRLGEFO.
    const FichierLu trgefo = LireDbf(Chemin("TRGEFO.DBF"));
    ASSERT_EQ(trgefo.Nombre(), 2);
    EXPECT_EQ(trgefo.Ligne(0).value("fgnum").toString(), "00001A");
    EXPECT_EQ(trgefo.Ligne(0).value("fgiban").toString(), "FR7610107001011234567890129");
    EXPECT_EQ(trgefo.Ligne(0).value("fgcle").toString(), "O");
    EXPECT_EQ(trgefo.Ligne(1).value("fgnum").toString(), "00003C");
    const FichierLu trlgefo = LireDbf(Chemin("TRLGEFO.DBF"));
    ASSERT_EQ(trlgefo.Nombre(), 1);
    EXPECT_EQ(trlgefo.Ligne(0).value("ftrsoc").toString(), "TIERS SA");
    EXPECT_EQ(trlgefo.Ligne(0).value("fgnum").toString(), "00003C");
    EXPECT_EQ(LireDbf(Chemin("TRLECRI.DBF")).Nombre(), 0);
}

// Revenue orders, invoices for services and their corrections, a reduction order: their references
// at fixed places, fmnum, the stamps on the slips and the invoices sent; an invoice without order
// stays pending.
TEST_F(JeuEcritures, RevenueOrdersAndInvoicesForServicesGoWithTheirReferences) {
    AjouterRecettes();
    const TResultatTransfert r = dm->Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfert::Effectue) << r.message.toStdString();
    const FichierLu trecri = LireDbf(Chemin("TRECRI.DBF"));
    QStringList revenus;
    for (int i = 0; i < trecri.Nombre(); ++i) {
        const QJsonObject o = trecri.Ligne(i);
        if (o.value("ecrcod").toString() == "MD" || o.value("ecrcod").toString() == "AO") continue;
        revenus << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(o.value("refecrit").toString(), o.value("ecrcod").toString(),
                            o.value("ncmpte").toString(),
                            QString::number(o.value("montant").toDouble(), 'f', 2),
                            o.value("bord").toString(), o.value("nord").toString(),
                            o.value("fgrsoc").toString());
    }
    EXPECT_EQ(revenus,
              QStringList({"BORDEREAU   3 ORDRE    7|RM|6068|300.00|3|7|MAIRIE DE PARIS",
                           "BORDEREAU   3 ORDRE    8|RM|6068|45.00|3|7|MAIRIE DE PARIS",
                           "BORDEREAU   3 ORDRE    9|RC|6068|80.00|3|9|ASSOCIATION DES PARENTS D'ELEV",
                           "BORDEREAU   1 ORDRE    2|AR|6068|10.00|3|9|APE"}));
    const FichierLu rcmemo = LireDbf(Chemin("RCMEMO.DBF"));
    ASSERT_EQ(rcmemo.Nombre(), 2);
    EXPECT_EQ(rcmemo.Ligne(0).value("fmnum").toString(), "0004200");
    EXPECT_EQ(rcmemo.Ligne(0).value("fmnat").toString(), "M");
    EXPECT_EQ(rcmemo.Ligne(0).value("fmcdref").toString(), "BC 12 - CLI-77");
    EXPECT_EQ(rcmemo.Ligne(0).value("fcadr").toString(), "1 place de l'Hôtel de Ville");
    EXPECT_EQ(rcmemo.Ligne(0).value("fmanex").toInt(), 2024);
    EXPECT_EQ(rcmemo.Ligne(1).value("fmnum").toString(), "0004203");
    EXPECT_EQ(rcmemo.Ligne(1).value("fmnat").toString(), "R");
    EXPECT_EQ(rcmemo.Ligne(1).value("bord").toString(), "3");
    EXPECT_EQ(rcmemo.Ligne(1).value("nord").toString(), "7");
    EXPECT_FALSE(rcmemo.Ligne(1).value("edeja").toBool());

    EXPECT_EQ(Compte("SELECT COUNT(*) FROM BORDEREAUX WHERE TRANSFERT_ECRITURE_ID IS NULL"), 0);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM MEMOIRES WHERE TRANSFERT_ECRITURE_ID "
                    "IS NOT NULL"),
              "42");
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE TRANSFERT_ECRITURE_ID IS NOT NULL"), 1);
}

// Nothing pending: the concurrency text, no register row, no file.
TEST_F(JeuEcritures, NothingPendingWritesNothing) {
    Base().Execute("UPDATE BORDEREAUX SET TRANSFERT_ECRITURE_ID = 999");
    EXPECT_FALSE(dm->ExisteEcrituresATransferer());
    const TResultatTransfert r = dm->Transferer(-1);
    EXPECT_EQ(r.issue, TIssueTransfert::RienATransferer);
    EXPECT_EQ(r.message, "Les informations que vous manipulez ont été modifiées par un autre utilisateur.");
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM TRANSFERTS_ECRITURES"), 0);
    EXPECT_FALSE(QFile::exists(Chemin("TRECRI.DBF")));
}

// Documents the set covers but that give no row (a slip whose only line came from a reimputation, a
// certificate without lines) go with the set all the same: nothing is left waiting, and the next
// sending finds nothing to send.
TEST_F(JeuEcritures, ADocumentGivingNoRowIsStampedWithTheSet) {
    auto& c = Base();
    c.Execute(
        "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (9013, '0750001A', 13, "
        "'MD')");
    c.Execute(
        "INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO) VALUES (9360, '0750001A', "
        "9013, 360)");
    c.Execute(
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, "
        "MONTANT, MANDAT_ID, REIMPUTATION_ID) VALUES (54090, 5401, 1, 5, 9360, 1)");
    c.Execute(
        "INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES "
        "(9502, '0750001A', 5)");

    const TResultatTransfert r = dm->Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfert::Effectue) << r.message.toStdString();
    const FichierLu trecri = LireDbf(Chemin("TRECRI.DBF"));
    for (int i = 0; i < trecri.Nombre(); ++i)
        EXPECT_EQ(trecri.Ligne(i).value("bord").toString().trimmed(), "12");
    const QString id = QString::number(r.transfertId);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM BORDEREAUX WHERE BORDEREAU_ID IN (9013, " +
                     QString::number(bordereau) + ") AND TRANSFERT_ECRITURE_ID = " + id),
              2);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM CERTIFICATS_REIMPUTATION WHERE CERTIFICAT_REIMPUTATION_ID = 9502 "
                     "AND TRANSFERT_ECRITURE_ID = " + id),
              1);
    EXPECT_FALSE(dm->ExisteEcrituresATransferer());
    const auto arbre = dm->ConstruireArbreTransferts();
    ASSERT_FALSE(arbre.empty());
    EXPECT_TRUE(arbre[0].familles.empty());
    EXPECT_EQ(dm->Transferer(-1).issue, TIssueTransfert::RienATransferer);
    // A reprise of the set rewrites the same rows: the stamped slip without rows adds none.
    ASSERT_EQ(dm->Transferer(r.transfertId).issue, TIssueTransfert::Effectue);
    EXPECT_EQ(LireDbf(Chemin("TRECRI.DBF")).Nombre(), trecri.Nombre());
}

// A reprise rewrites set n from the documents stamped with it, under its number and first date; the
// documents entered since stay pending, and nothing is registered or stamped again.
TEST_F(JeuEcritures, AReprisRewritesItsSetAloneUnderItsNumberAndDate) {
    const TResultatTransfert premier = dm->Transferer(-1);
    ASSERT_EQ(premier.issue, TIssueTransfert::Effectue) << premier.message.toStdString();
    AjouterRecettes();
    state->dm->MyConnection().Execute("SELECT 1");
    SessionContext plusTard = state->Context();
    plusTard.dateTravail = QDate(2024, 4, 2);
    TdmTransfertEcritures apres(*state->dm, plusTard);
    apres.FixerCheminDBF(dossier.path());
    const TResultatTransfert reprise = apres.Transferer(premier.transfertId);
    ASSERT_EQ(reprise.issue, TIssueTransfert::Effectue) << reprise.message.toStdString();
    EXPECT_EQ(reprise.numero, 1);
    const FichierLu numero = LireDbf(Chemin("NUMERO.DBF"));
    EXPECT_EQ(numero.Ligne(0).value("zetstrans").toInt(), 1);
    EXPECT_EQ(numero.Ligne(0).value("zdate").toString(), "2024-03-15");
    const FichierLu trecri = LireDbf(Chemin("TRECRI.DBF"));
    ASSERT_EQ(trecri.Nombre(), 3);
    for (int i = 0; i < trecri.Nombre(); ++i) EXPECT_EQ(trecri.Ligne(i).value("bord").toString(), "12");
    EXPECT_EQ(LireDbf(Chemin("RCMEMO.DBF")).Nombre(), 0);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM TRANSFERTS_ECRITURES"), 1);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE IN ('RC', 'AR') AND "
                     "TRANSFERT_ECRITURE_ID IS NULL"),
              2);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM MEMOIRES WHERE TRANSFERT_ECRITURE_ID IS NOT NULL"), 0);

    // The next new set is number 2 and holds the revenues only.
    const TResultatTransfert second = apres.Transferer(-1);
    ASSERT_EQ(second.issue, TIssueTransfert::Effectue) << second.message.toStdString();
    EXPECT_EQ(second.numero, 2);
    EXPECT_EQ(LireDbf(Chemin("NUMERO.DBF")).Ligne(0).value("zdate").toString(), "2024-04-02");
    const FichierLu deuxieme = LireDbf(Chemin("TRECRI.DBF"));
    for (int i = 0; i < deuxieme.Nombre(); ++i) EXPECT_NE(deuxieme.Ligne(i).value("bord").toString(), "12");
    EXPECT_EQ(deuxieme.Nombre(), 4);
}

// Two users send at once. While the first holds its transaction open, another document is committed
// and the second sender waits on the first's stamps; the first commits set 1, the second is refused
// with the concurrency text and leaves nothing; sent again, it makes set 2 with only the document
// committed meanwhile. No document is in two sets.
TEST_F(JeuEcritures, TwoSendersGetDistinctNumbersAndNeverShareADocument) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    qor::testing::ProgramState autre;
    TdmTransfertEcritures second(*autre.dm, autre.Context());
    QTemporaryDir dossierSecond;
    second.FixerCheminDBF(dossierSecond.path());
    const unsigned long idSecond = autre.dm->MyConnection().ConnectionId();

    TResultatTransfert resultatSecond;
    std::thread t;
    dm->SetAvantValidation([&] {
        // A revenue slip committed meanwhile by a third workstation.
        auto tiers = tdb.ConnectApp();
        tiers->Execute(
            "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (9103, "
            "'0750001A', 3, 'RC')");
        tiers->Execute(
            "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, "
            "MONTANT) "
            "VALUES (9709, '0750001A', 9, 9103, 80)");
        tiers->Execute(
            "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID) VALUES "
            "(9601, '0750001A', 9709)");
        tiers->Execute(
            "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, "
            "MONTANT) "
            "VALUES (96011, 9601, 1, 80)");
        t = std::thread([&] { resultatSecond = second.Transferer(-1); });
        // Its register row waits on the first's number.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, idSecond,
                                                 QStringLiteral("INSERT INTO TRANSFERTS_ECRITURES%")));
    });
    const TResultatTransfert premier = dm->Transferer(-1);
    t.join();
    ASSERT_EQ(premier.issue, TIssueTransfert::Effectue) << premier.message.toStdString();
    EXPECT_EQ(premier.numero, 1);
    EXPECT_EQ(resultatSecond.issue, TIssueTransfert::Echec);
    EXPECT_EQ(resultatSecond.message,
              "Les informations que vous manipulez ont été modifiées par un autre utilisateur.");
    EXPECT_FALSE(QFile::exists(QDir(dossierSecond.path()).filePath("TRECRI.DBF")));
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM TRANSFERTS_ECRITURES"), 1);
    // The slip committed meanwhile was not in the first set: it waits.
    EXPECT_EQ(
        Compte("SELECT COUNT(*) FROM BORDEREAUX WHERE BORDEREAU_ID = 9103 AND TRANSFERT_ECRITURE_ID IS NULL"),
        1);
    EXPECT_EQ(LireDbf(Chemin("TRECRI.DBF")).Nombre(), 3);

    autre.dm->RafraichirInstantane();
    const TResultatTransfert encore = second.Transferer(-1);
    ASSERT_EQ(encore.issue, TIssueTransfert::Effectue) << encore.message.toStdString();
    EXPECT_EQ(encore.numero, 2);
    const FichierLu deuxieme = LireDbf(QDir(dossierSecond.path()).filePath("TRECRI.DBF"));
    ASSERT_EQ(deuxieme.Nombre(), 1);
    EXPECT_EQ(deuxieme.Ligne(0).value("refecrit").toString(), "BORDEREAU   3 ORDRE    9");
    EXPECT_EQ(Compte("SELECT COUNT(DISTINCT TRANSFERT_ECRITURE_ID) FROM BORDEREAUX WHERE ETABLISSEMENT_ID = "
                     "'0750001A' "
                     "AND BORDEREAU_ID <> 9011"),
              2);
}

// A file that cannot be written fails the whole sending: logged, rolled back, no register row, no
// stamp, and no file of the set left in the folder.
TEST_F(JeuEcritures, AFileThatCannotBeWrittenLeavesNothing) {
    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("RCMEMO.DBF")));  // a folder in the way
    const TResultatTransfert r = dm->Transferer(-1);
    EXPECT_EQ(r.issue, TIssueTransfert::Echec);
    EXPECT_EQ(r.message, "Création du fichier RCMEMO.DBF impossible");
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM TRANSFERTS_ECRITURES"), 0);
    EXPECT_EQ(Compte("SELECT COUNT(*) FROM BORDEREAUX WHERE BORDEREAU_ID = " + QString::number(bordereau) +
                     " AND TRANSFERT_ECRITURE_ID IS NULL"),
              1);
    for (const char* f : {"NUMERO.DBF", "EXERCICE.DBF", "TRECRI.DBF", "TRGEFO.DBF"})
        EXPECT_FALSE(QFile::exists(Chemin(f))) << f;
}

// The previous set of the work folder: received (deja true) or empty counts as received; otherwise
// its number, establishment and exercise are read.
TEST_F(JeuEcritures, ThePreviousSetIsReadFromItsFiles) {
    ASSERT_EQ(dm->Transferer(-1).issue, TIssueTransfert::Effectue);
    TTransfertPrecedent p;
    EXPECT_FALSE(dm->LireTransfertPrecedent(p));
    EXPECT_EQ(p.etablissement, "0750001A");
    EXPECT_EQ(p.exercice, 2024);
    EXPECT_EQ(p.numero, 1);
    auto trecri = dbf::DbfTable::Open(Chemin("TRECRI.DBF"));
    for (int i = 0; i < trecri->RecordCount(); ++i) trecri->SetBoolean(i, trecri->FieldIndex("deja"), true);
    trecri->Save();
    EXPECT_TRUE(dm->LireTransfertPrecedent(p));
    trecri->KeepRecords(std::vector<bool>(static_cast<size_t>(trecri->RecordCount()), false));
    trecri->Save();
    EXPECT_TRUE(dm->LireTransfertPrecedent(p));
    // A file cut short is an error, raised for the window to tell.
    QFile court(Chemin("TRECRI.DBF"));
    ASSERT_TRUE(court.open(QIODevice::WriteOnly | QIODevice::Truncate));
    court.write("\x04\x7c\x0c", 3);
    court.close();
    EXPECT_THROW(dm->LireTransfertPrecedent(p), std::exception);
}

TEST(EntriesSetTexts, ANumberIsLeftFilledWhenShorterAndKeptWholeWhenLonger) {
    auto& c = mandating_test::Base();
    const auto pad = [&](const char* x, int n, char ch) {
        return db::ScalarString(c, QStringLiteral("SELECT ") + CompleterSQL(QString::fromLatin1(x), n, ch));
    };
    EXPECT_EQ(pad("12", 4, ' '), "  12");
    EXPECT_EQ(pad("345", 5, ' '), "  345");
    EXPECT_EQ(pad("123456", 5, ' '), "123456");
    EXPECT_EQ(pad("42", 5, '0'), "00042");
    EXPECT_EQ(pad("3", 2, '0'), "03");
}

// The transfers tree: "En attente" first with its families, then the sets from the highest number
// down, each with the families it holds; a node's documents in family order with their origin.
TEST_F(JeuEcritures, TheTreeShowsPendingFamiliesThenEachSetWithItsOwn) {
    auto arbre = dm->ConstruireArbreTransferts();
    ASSERT_EQ(arbre.size(), 1u);
    EXPECT_EQ(arbre[0].texte, "En attente");
    ASSERT_EQ(arbre[0].familles.size(), 1u);
    EXPECT_EQ(arbre[0].familles[0].texte, "Mandats");

    ASSERT_EQ(dm->Transferer(-1).issue, TIssueTransfert::Effectue);
    AjouterRecettes();
    arbre = dm->ConstruireArbreTransferts();
    ASSERT_EQ(arbre.size(), 2u);
    QStringList attente;
    for (const auto& f : arbre[0].familles) attente << f.code + "=" + QString::number(f.nombre);
    EXPECT_EQ(attente, QStringList({"RC=1", "AR=1"}));
    EXPECT_EQ(arbre[1].texte, "1 du 15/03/2024");
    ASSERT_EQ(arbre[1].familles.size(), 1u);
    EXPECT_EQ(arbre[1].familles[0].code, "MD");

    auto envoyees = dm->VoirListeEcrituresEnAttente(arbre[1].id, QStringLiteral("TT"));
    QStringList lignes;
    for (envoyees->First(); !envoyees->Eof(); envoyees->Next())
        lignes << QStringLiteral("%1/%2 %3 %4 %5 %6")
                      .arg(envoyees->Fields(0).AsString(), envoyees->Fields(1).AsString(),
                           envoyees->Fields(2).AsCurrency().toString(2), envoyees->Fields(3).AsString(),
                           envoyees->Fields(4).AsString(), OrigineEnClair(envoyees->Fields(5).AsString()));
    EXPECT_EQ(lignes, QStringList({"AP/6064 50.00 12 345 Liquidation Interne",
                                   "AP/6068 120.50 12 346 Liquidation Interne",
                                   "VS/6068 30.00 12 347 Menue Dépense"}));
    EXPECT_EQ(TitresEcritures().at(2), "      Montant");
    EXPECT_EQ(TitresEcritures().at(5).trimmed(), "Origine");
    EXPECT_EQ(TitresEcritures().at(5).size(), 43);

    auto annulations = dm->VoirListeEcrituresEnAttente(-1, QStringLiteral("AR"));
    ASSERT_EQ(annulations->RecordCount(), 1);
    EXPECT_EQ(OrigineEnClair(annulations->Fields(5).AsString()), "Annul. Recette Saisie");
    EXPECT_EQ(dm->VoirListeEcrituresEnAttente(-1, QStringLiteral("TT"))->RecordCount(), 4);
    EXPECT_EQ(dm->VoirMemoires(-1)->RecordCount(), 2);
    EXPECT_EQ(dm->VoirListeTransferts()->RecordCount(), 1);
}

TEST(EntriesSetTexts, EveryOriginLetterHasItsLabelAndPrintGroup) {
    const struct {
        const char* lettre;
        const char* libelle;
        const char* groupe;
    } cas[] = {{"I", "Liquidation Interne", "Mandats"},
               {"P", "Liquidation Paye", "Mandats"},
               {"M", "Menue Dépense", "Mandats"},
               {"D", "Diverse Dépense", "Mandats"},
               {"R", "Dépense Régisseur", "Mandats"},
               {"X", "Liquidation définitive", "Mandats"},
               {"C", "Mandat Extourne", "Mandats d'extourne"},
               {"S", "Reversement", "Reversements"},
               {"T", "Recette Saisie", "Recettes"},
               {"B", "Recette définitive", "Recettes"},
               {"U", "Recette Mémoire", "Recettes mémoires"},
               {"F", "Rectificatif Mémoire", "Rectificatifs mémoires"},
               {"E", "Recette Externe", "Recettes externes"},
               {"O", "Recette Ext. définitive", "Recette Ext. définitive"},
               {"A", "Recette Extourne", "Recettes d'extourne"},
               {"W", "Annul. Recette Saisie", "Annul. Recettes"},
               {"]", "Annul. Recette Mémoire", "Annul. Recettes"},
               {"Y", "Annul. Recette Externe", "Annul. Recettes externes"},
               {"Z", "Mandat Réimputé", "Réimputations"},
               {"[", "Recette Réimputée", "Réimputations"}};
    for (const auto& c : cas) {
        EXPECT_EQ(OrigineEnClair(QString::fromUtf8(c.lettre)), QString::fromUtf8(c.libelle)) << c.lettre;
        EXPECT_EQ(GroupeImpression(QString::fromUtf8(c.lettre)), QString::fromUtf8(c.groupe)) << c.lettre;
    }
    EXPECT_EQ(OrigineEnClair(QStringLiteral("Q")), QString());
}

// Reimputations (the reference of the document of origin through the chain), a repayment, a reversal
// mandate and the line realising it, an external invoice and its credit note: their rows, and the
// certificate, the reversal reception, the invoice and the credit note stamped.
TEST_F(JeuEcritures, TheOtherFamiliesCarryTheirReferencesOfOrigin) {
    AjouterRecettes();
    AjouterAutresFamilles();
    const TResultatTransfert r = dm->Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfert::Effectue) << r.message.toStdString();
    const FichierLu trecri = LireDbf(Chemin("TRECRI.DBF"));
    QHash<QString, QList<QJsonObject>> parCode;
    for (int i = 0; i < trecri.Nombre(); ++i)
        parCode[trecri.Ligne(i).value("ecrcod").toString()] << trecri.Ligne(i);

    // Destination line, amount, and the reference its chain gives.
    const struct {
        int ligne;
        double montant;
        int reference;
    } reimputations[] = {{54017, 2, 54019}, {54018, 3, 54019}, {54019, 7, 1}};
    ASSERT_EQ(parCode.value("MR").size(), 3);
    for (const auto& cas : reimputations) {
        SCOPED_TRACE(cas.ligne);
        const auto it = std::find_if(parCode["MR"].begin(), parCode["MR"].end(), [&](const QJsonObject& o) {
            return o.value("fanum").toInt() == cas.ligne;
        });
        ASSERT_NE(it, parCode["MR"].end());
        EXPECT_DOUBLE_EQ(it->value("montant").toDouble(), cas.montant);
        EXPECT_EQ(it->value("fantnum").toInt(), cas.reference);
        EXPECT_EQ(it->value("refecrit").toString(), "CERT. REIMPUTATION N0 : 4");
        EXPECT_EQ(it->value("frncert").toString(), "    4");
        EXPECT_EQ(it->value("bord").toString(), "12");
    }

    ASSERT_EQ(parCode.value("RV").size(), 1);
    const QJsonObject rv = parCode["RV"].first();
    EXPECT_EQ(rv.value("refecrit").toString(), "BORDEREAU   5 ORDRE    2");
    EXPECT_EQ(rv.value("trref").toString(), "Trop-perçu");
    EXPECT_EQ(rv.value("bord").toString(), "12");
    EXPECT_EQ(rv.value("nord").toString(), "346");
    EXPECT_EQ(rv.value("fantnum").toInt(), 1);
    EXPECT_EQ(rv.value("ordvarec").toString(), "O");
    EXPECT_EQ(rv.value("fgrsoc").toString(), "DUPONT");

    ASSERT_EQ(parCode.value("MX").size(), 1);
    const QJsonObject mx = parCode["MX"].first();
    EXPECT_EQ(mx.value("refecrit").toString(), "BORDEREAU   30 MANDAT   400");
    EXPECT_EQ(mx.value("c543").toString(), "4081");
    EXPECT_EQ(mx.value("fanum").toInt(), 77);
    EXPECT_EQ(mx.value("servcode").toString(), "SRH");
    const FichierLu trlecri = LireDbf(Chemin("TRLECRI.DBF"));
    ASSERT_EQ(trlecri.Nombre(), 1);
    EXPECT_EQ(trlecri.Ligne(0).value("refecrit").toString(), "BORDEREAU   12 MANDAT   347");
    EXPECT_EQ(trlecri.Ligne(0).value("fanum").toInt(), 3);
    EXPECT_EQ(trlecri.Ligne(0).value("fantnum").toInt(), 77);
    EXPECT_EQ(trlecri.Ligne(0).value("bord").toString(), "30");
    EXPECT_EQ(trlecri.Ligne(0).value("nord").toString(), "400");
    EXPECT_EQ(trlecri.Ligne(0).value("depasse").toString(), "N");

    ASSERT_EQ(parCode.value("RE").size(), 1);
    EXPECT_EQ(parCode["RE"].first().value("c543").toString(), "4111");
    ASSERT_EQ(parCode.value("AE").size(), 1);
    EXPECT_EQ(parCode["AE"].first().value("refecrit").toString(), "BORDEREAU   1 ORDRE    3");
    EXPECT_EQ(parCode["AE"].first().value("nord").toString(), "10");
    const FichierLu frecext = LireDbf(Chemin("FRECEXT.DBF"));
    ASSERT_EQ(frecext.Nombre(), 2);
    QStringList externes;
    for (int i = 0; i < frecext.Nombre(); ++i) {
        const QJsonObject o = frecext.Ligne(i);
        externes << QStringLiteral("%1|%2|%3/%4/%5/%6|%7|%8-%9|%10|%11")
                        .arg(o.value("REFACTN").toString(), QString::number(o.value("REAVOIR").toInt()),
                             o.value("RESERV").toString(), o.value("REDOM").toString(),
                             o.value("REACT").toString(), o.value("RECL7").toString(),
                             o.value("RECL4").toString(), o.value("REBORD").toString(),
                             o.value("REORDRE").toString(),
                             QString::number(o.value("REMONT").toDouble(), 'f', 2),
                             o.value("REEXT").toString());
    }
    EXPECT_EQ(externes, QStringList({"FE-2024-001|0|AP/PEDA/0LAB/6068|4111|3-10|60.00|N",
                                     "FE-2024-001|1|AP/PEDA/0LAB/6068|4111|3-10|15.00|N"}));
    EXPECT_EQ(frecext.Ligne(0).value("REDATE").toString(), "2024-03-15");

    for (const char* sql : {"SELECT TRANSFERT_ECRITURE_ID FROM CERTIFICATS_REIMPUTATION WHERE "
                            "CERTIFICAT_REIMPUTATION_ID = 9501",
                            "SELECT TRANSFERT_ECRITURE_ID FROM RECEPTIONS WHERE RECEPTION_ID = 9401",
                            "SELECT TRANSFERT_ECRITURE_ID FROM FACTURES_EXT WHERE FACTURE_EXT_ID = 9601",
                            "SELECT TRANSFERT_ECRITURE_ID FROM AVOIRS_EXT WHERE AVOIR_EXT_ID = 9701"})
        EXPECT_EQ(Entier(QString::fromLatin1(sql)), r.transfertId) << sql;
    EXPECT_FALSE(dm->ExisteEcrituresATransferer());
}

// The print has one part per kind of rows it finds: entries, invoices for services, external
// revenues; a family of mandates alone prints its entries only.
TEST_F(JeuEcritures, ThePrintHasAPartForEachKindOfRowsFound) {
    AjouterRecettes();
    AjouterAutresFamilles();
    const TImpressionTransfert tout(*dm, -1, QStringLiteral("TT"), QStringLiteral("En attente"), QString());
    ASSERT_EQ(tout.Etats().size(), 3u);
    EXPECT_EQ(tout.Etats().front()->title(),
              "Aperçu avant impression des écritures automatiques transférées");
    const TImpressionTransfert mandats(*dm, -1, QStringLiteral("MD"), QStringLiteral("En attente"),
                                       QStringLiteral("Mandats"));
    EXPECT_EQ(mandats.Etats().size(), 1u);
    auto externes = dm->VoirRecettesExternes(-1);
    ASSERT_EQ(externes->RecordCount(), 2);
    EXPECT_EQ(externes->FieldByName("EXT_ORDRE").AsString(), "");
}

// An entered revenue carries its origin as its writer left it (none, or a letter written by an
// older tool): unless it realises a reversal order it goes with its order as an ordinary revenue,
// so the set carries every order of the printed slip at its amount.
TEST_F(JeuEcritures, AnEnteredRevenueOfAnyOriginOtherThanReversalGoesWithItsOrder) {
    AjouterRecettes();
    auto& c = Base();
    c.Execute("UPDATE BORDEREAUX SET DATE_EDITION = '2024-03-10' WHERE BORDEREAU_ID = 9103");
    c.Execute("UPDATE RECETTES_SAISIES SET ORIGINE = 'I' WHERE RECETTE_SAISIE_ID = 9601");
    const TResultatTransfert r = dm->Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfert::Effectue) << r.message.toStdString();
    const FichierLu trecri = LireDbf(Chemin("TRECRI.DBF"));
    QStringList ordre9;
    double slip3 = 0;
    for (int i = 0; i < trecri.Nombre(); ++i) {
        const QJsonObject o = trecri.Ligne(i);
        const QString ecrcod = o.value("ecrcod").toString();
        if (ecrcod != "RC" && ecrcod != "RM") continue;
        slip3 += o.value("montant").toDouble();
        if (o.value("refecrit").toString() == "BORDEREAU   3 ORDRE    9")
            ordre9 << QStringLiteral("%1|%2").arg(ecrcod, QString::number(o.value("montant").toDouble(), 'f', 2));
    }
    EXPECT_EQ(ordre9, QStringList({"RC|80.00"}));
    EXPECT_EQ(QString::number(slip3, 'f', 2),
              Texte("SELECT FORMAT(SUM(MONTANT), 2) FROM ORDRES_RECETTES WHERE BORDEREAU_ID = 9103"));
    // The fixture's budget counters are written by hand: the rules on what a set carries are the ones
    // this scenario answers for.
    std::vector<db::BooksInvariant> regle;
    for (const auto& inv : db::BooksInvariants())
        if (inv.name == QLatin1String("ORDRES_RECETTES.DANS_UN_JEU") ||
            inv.name == QLatin1String("TRANSFERTS_ECRITURES.PIECES_DE_L_ORDRE"))
            regle.push_back(inv);
    ASSERT_EQ(regle.size(), 2u);
    EXPECT_TRUE(db::CheckBooks(c, regle).empty());
    c.Execute("UPDATE RECETTES_SAISIES SET ORIGINE = 'X' WHERE RECETTE_SAISIE_ID = 9601");
    EXPECT_TRUE(db::CheckBooks(c, regle).empty());
}
