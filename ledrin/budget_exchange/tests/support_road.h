#pragma once
// The start both roads between the budget program and general accounting share: the mandating tests'
// budget with an older slip already sent, the real mandating run making slip 12 and the budget
// program's writer sending it as set 1, zipped as its sending window does; then general accounting's
// chart for the mandates' accounts, links and payment, and the reception of that set as waiting
// automatic entries. Each step asserts what it needs; run it under ASSERT_NO_FATAL_FAILURE.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QString>
#include <QStringList>

#include "framework/program_description.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/tests/entries_fixture.h"

namespace road_test {

using namespace entries_test;

inline long long compteCG(const char* numero) {
    return Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '%1'")
                      .arg(QString::fromLatin1(numero)));
}

// The budget of the road: mandates 345 to 347 to come, after slip 11 and mandate 344 already sent.
inline void PreparerBudget() {
    CreerBudget();
    ViderTransferts();
    auto& c = Base();
    // An older slip 11 with mandate 344, printed and already sent: the run makes slip 12 and mandates from 345.
    c.Execute("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, TRANSFERT_ECRITURE_ID, DATE_EDITION) "
              "VALUES (9011, '0750001A', 11, 'MD', 999, '2024-01-05')");
    c.Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO) VALUES (9344, '0750001A', 9011, 344)");
    Ajouter({.id = 5401, .numero = 1, .reference = "Ballons", .lignes = {{1, "100"}, {3, "20.5"}, {2, "50"}},
             .noFacture = "F-2024-01"});
    Ajouter({.id = 5403, .numero = 3, .fournisseur = 3, .tiers = 7, .origine = "M", .lignes = {{4, "30"}}});
}

// The budget program's side: the mandating run, the sending of set 1 written in `envoi`, its zip in
// `dossierTransfert` (`zips` the folder's files, `zip` the set's path).
inline void EnvoyerJeuUn(qor::testing::ProgramState& state, const QString& envoi, const QString& dossierTransfert,
                         QStringList& zips, QString& zip) {
    auto& c = Base();
    qor::setCurrentProgram(qor::pilvo::Program());
    qor::pilvo::mandating::TdmMandatement mandatement(*state.dm, state.Context());
    ASSERT_EQ(mandatement.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15)).numeroBordereau, 12);
    // After the run the supplier's bank changes: the entries carry what the mandate kept, the
    // suppliers file what the supplier is now.
    c.Execute("UPDATE FOURNISSEURS SET IBAN = 'FR7610107001011234567890129', DOMICILIATION = 'BRED' WHERE FOURNISSEUR_ID = 1");
    {
        qor::pilvo::transfers::TdmTransfertEcritures ecriture(*state.dm, state.Context());
        ecriture.FixerCheminDBF(envoi);
        const auto r = ecriture.Transferer(-1);
        ASSERT_EQ(r.issue, qor::pilvo::transfers::TIssueTransfert::Effectue) << r.message.toStdString();
        ASSERT_EQ(r.numero, 1);
        qor::TdmTransferts transferts(*state.dm, state.Context());
        ASSERT_TRUE(transferts.ZipTransfert(envoi, dossierTransfert + QStringLiteral("/"),
                                            qor::pilvo::transfers::FichiersEcritures(), 1, QStringLiteral("0750001A"),
                                            QStringLiteral("ECRIT")));
    }
    zips = QDir(dossierTransfert).entryList(QDir::Files);
    ASSERT_EQ(zips, QStringList{QStringLiteral("ECRIT_0750001A_24_1.ZIP")});
    zip = QDir(dossierTransfert).filePath(zips.front());
}

// General accounting's side: its chart for the mandates' accounts, links and payment.
inline void PreparerPlanComptable() {
    auto& c = Base();
    qor::setCurrentProgram(qor::ledrin::Program());
    c.Execute("DELETE FROM OPERATIONS_BUDGETAIRES");
    c.Execute("UPDATE COMPTES_CG SET COMPTE_LIAISON = NULL WHERE ETABLISSEMENT_ID = '0750001A'");
    c.Execute("DELETE FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A'");
    c.Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
              "SELECT 700000 + COMPTE_REFERENCE_ID, '0750001A', COMPTE_REFERENCE_ID, NUMERO, LIBELLE "
              "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO IN ('6064', '6068', '4011', '5151', '4081')");
    c.Execute("UPDATE COMPTES_CG SET COMPTE_LIAISON = (SELECT x.COMPTE_CG_ID FROM (SELECT COMPTE_CG_ID FROM COMPTES_CG "
              "WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '4011') x) WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO IN ('6064', '6068')");
    c.Execute("DELETE FROM FONCTION_COMPTE WHERE FONCTION_ID = 'PMECR'");
    c.Execute("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMECR' "
              "FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '5151'");
    c.Execute("INSERT IGNORE INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT 1, COMPTE_CG_ID FROM COMPTES_CG "
              "WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '5151'");
    c.Execute(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = %1 WHERE ETABLISSEMENT_ID = '0750001A'").arg(compteCG("4081")));
    ASSERT_GT(compteCG("6068"), 0);
    ASSERT_GT(compteCG("5151"), 0);
}

// The set of `dossierTransfert` received: its three entries waiting, none rejected, the zip flagged.
inline void RecevoirJeuUn(qor::testing::ProgramState& state, const QString& dossierTransfert) {
    qor::TdmReceptions receptions(*state.dm, state.Context());
    qor::ledrin::budget_exchange::TdmRecepEcritures reception(*state.dm, state.Context());
    QTemporaryDir travail;
    const auto controle = reception.OuvrirTransfert(receptions, dossierTransfert, travail.path());
    ASSERT_EQ(controle.refus, QString());
    EXPECT_EQ(controle.question, QString());
    const auto bilan = reception.Receptionner(receptions, {});
    EXPECT_EQ(bilan.ecritures, 3);
    EXPECT_EQ(bilan.rejetees, 0);
    EXPECT_TRUE(bilan.zipMarque);
}

}  // namespace road_test
