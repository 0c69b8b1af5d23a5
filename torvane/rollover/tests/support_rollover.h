#pragma once
// Two year bases on the test server for the change of year: a closing 2017 with both accountings,
// a financial-statement establishment, restricted users and suppliers, and a 2018 waiting for its
// change of year.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <initializer_list>
#include <memory>
#include <vector>

#include "db/testing/test_database.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/tests/support_administration.h"

namespace qor::torvane::rollover::testing {

inline db::ConnectionParams sur(const QString& base) {
    db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams();
    p.database = base;
    return p;
}

// A test's own session on a year base, waited for once closed (FinDeSession).
using qor::torvane::testing::SessionEssai;

inline SessionEssai ouvrir(const QString& base) {
    SessionEssai c(new db::Connection);
    c->Open(sur(base));
    return c;
}

inline QString valeur(db::Connection& c, const QString& sql) { return db::ScalarString(c, sql); }

// The checksums of these tables, as another session sees them.
inline QString SommesDe(const QString& base, std::initializer_list<const char*> tables) {
    auto c = ouvrir(base);
    QStringList r;
    for (const char* t : tables) {
        auto q = db::OpenStatement(*c, QStringLiteral("CHECKSUM TABLE ") + QString::fromLatin1(t));
        r << q->Fields(1).AsString();
    }
    return r.join(QLatin1Char(','));
}

// The pages of a report as pdftotext lays them out.
inline QStringList PagesPdf(report::Report& r) {
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("etat.pdf"));
    r.printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Two year bases made afresh: a closing 2017 and a 2018 waiting for its change of year.
struct DeuxBases {
    QString ancienne, nouvelle;
    DeuxBases() {
        auto& t = qor::testing::TestDatabase::Instance();
        ancienne = t.CreateExtraDatabase(QStringLiteral("p17"));
        nouvelle = t.CreateExtraDatabase(QStringLiteral("n18"));
        auto a = ouvrir(ancienne);
        a->Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, CODE_METROPOLE, EXERCICE, NOMENCLATURE_REFERENCE, "
                   "NB_DECIMALES, MAX_NATURE_DEPENSE, A_BASCULER) VALUES (1, 2017, 'M', 'C', 'R', 2, 800, 'N')");
        a->Execute("INSERT INTO REGIONS (REGION_ID, LIBELLE) VALUES (23, 'HAUTE-NORMANDIE'), (28, 'NORMANDIE')");
        a->Execute("INSERT INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (1, 'EDUCATION NATIONALE  ', 'EN')");
        a->Execute("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE, REGION_ID) VALUES "
                   "(10, 'REGION', 'HAUTE-NORMANDIE ', 23), (11, 'COMMUNE', 'ROUEN ', NULL)");
        a->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
                   "LETTRE_ENCAISSEMENTS, COLLECTIVITE_ID, MINISTERE_ID, VUREN, SIRET) VALUES "
                   "('0760001A', 101, '0760001A', 'AGENCE  ', 'O', 'O', 'A', 10, 1, 'N', '123  '),"
                   "('0760002B', 102, NULL, 'LYCEE B', 'O', 'N', 'B', 11, 1, 'N', NULL),"
                   "('0760003C', 103, NULL, 'VUREN C', 'O', 'N', 'C', NULL, NULL, 'O', NULL),"
                   "('0760004D', 104, NULL, 'AUTRE D', 'N', 'N', 'D', NULL, NULL, 'N', NULL)");
        a->Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (0, 'TORVANE', 'ancien'), "
                   "(201, 'durand  ', 'h1'), (202, 'martin', 'h2'), (203, 'petit', 'h3')");
        a->Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE, PREDEFINI, SPECIAL) VALUES (1, 'ADMINISTRATEUR', 'O', 'N'), "
                   "(301, '  ', 'N', 'N'), (302, 'GESTION', 'N', 'N'), (303, '', 'N', 'O')");
        a->Execute("INSERT INTO RESTRICTIONS_SERVICES (RESTRICTION_SERVICE_ID) VALUES (401)");
        a->Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_SERVICE_ID) VALUES "
                   "(201, '0760001A', 302, NULL), (202, '0760002B', 301, 401), (203, '0760003C', 302, NULL), "
                   "(203, '0760004D', 302, NULL)");
        a->Execute("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) "
                   "SELECT 302, LIGNE_MENU_ID, 2 FROM LIGNES_MENUS ORDER BY LIGNE_MENU_ID LIMIT 3");
        a->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, VAVUV_AVANCE, DATE_MANDAT) VALUES "
                   "(502, '00123A', 'PAPETERIE ', NULL, '2017-03-04 10:11:12'),"
                   "(503, '00124B', 'ANCIEN NOM                 /17', NULL, NULL),"
                   "(504, '00125C', 'AVANCE', '7', NULL), (505, '0009XZ', 'SANS NUMERO', '', NULL)");
        a->Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (601, 'TIERS 1', 'ROUEN'), (602, 'TIERS 2', 'CAEN')");
        a->Execute("INSERT INTO RECOUVRE (TIERS_ID, FOURNISSEUR_ID) VALUES (601, 502), (602, 503)");
        a->Execute("INSERT INTO TVA (TVA_ID, TAUX) VALUES (701, 20.0000)");
        a->Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (FOURNISSEUR_ID, ETABLISSEMENT_ID, NUMERO, REFERENCE_CLIENT) VALUES "
                   "(502, '0760001A', '00123A', 'CLIENT-A'), (502, '0760004D', '00123A', 'CLIENT-D'), "
                   "(502, '0760002B', '00123A', '')");
        a->Execute("INSERT INTO PIECES_VURE (PIECES_VURE_ID, VERROU_APPLI) VALUES (1, 'N') ON DUPLICATE KEY UPDATE VERROU_APPLI = 'N'");

        auto n = ouvrir(nouvelle);
        n->Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, A_BASCULER) VALUES (1, 2018, 'O')");
        n->Execute("INSERT INTO REGIONS (REGION_ID, LIBELLE) VALUES (23, 'HAUTE-NORMANDIE'), (28, 'NORMANDIE')");
        n->Execute("INSERT INTO REGROUPEMENT_REGIONS (ANCIEN_ID, NOUVEL_ID) VALUES (23, 28)");
        n->Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (0, 'TORVANE', 'nouveau')");
        n->Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE, PREDEFINI, SPECIAL) VALUES (1, 'ADMINISTRATEUR', 'O', 'N')");
        n->Execute("INSERT INTO TVA (TVA_ID, TAUX) VALUES (9, 5.5000)");
        a.reset();
        n.reset();
        // The connections that built them are gone before a test counts who works on them.
        qor::torvane::testing::AttendreSessionsFinies(ancienne);
        qor::torvane::testing::AttendreSessionsFinies(nouvelle);
    }
};

// The administration program on the new base and the change of year's two modules over both bases.
struct AssistantBasculement {
    qor::torvane::testing::Poste poste;
    TdmAssistBasculement annee;
    TdmAssistBasculementLedrin ledrin;
    QStringList vuren;
    explicit AssistantBasculement(const DeuxBases& b) : poste(sur(b.nouvelle)), annee(*poste.dm, poste.session), ledrin(annee) {
        annee.SetParametresAnterieurs(sur(b.ancienne));
    }
};

// The program dies: the server ends both of the wizard's connections, their transactions with them.
template <class Assistant>
inline void TuerLesDeuxConnexions(Assistant& w) {
    const unsigned long poste = w.poste.conn().ConnectionId(), ancienne = w.annee.Ancienne().ConnectionId();
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute(QStringLiteral("KILL %1").arg(poste));
    admin->Execute(QStringLiteral("KILL %1").arg(ancienne));
    // A kill ends its connection in its own time on a loaded server: wait until both are gone, so that
    // the run meets the loss at its very next statement, whatever the load.
    const QString encore = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (%1, %2)")
                               .arg(poste)
                               .arg(ancienne);
    // A killed transaction is rolled back before its locks go: a big one takes seconds on a busy server.
    for (int i = 0; i < 1200 && qor::db::ScalarInteger(*admin, encore) > 0; ++i) QThread::msleep(25);
    if (qor::db::ScalarInteger(*admin, encore) > 0) ADD_FAILURE() << "the server did not end the wizard's connections";
}

// Reversal orders of the previous base: one payment order and one revenue order not fully realised,
// one payment order realised in full (not listed).
inline void ExtournesNonRealisees(const QString& base) {
    auto a = ouvrir(base);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO) VALUES (990001, '99061'), (990002, '99068')");
    a->Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
               "(990011, 990001, '0760002B'), (990012, 990002, '0760002B')");
    a->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE) VALUES (990021, '0760002B', 'ALO')");
    a->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (990031, 990021, 'O')");
    a->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID) VALUES (990041, 990031, 990011)");
    a->Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID) VALUES (990051, '0760002B')");
    a->Execute("INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, NO_MANDAT, NO_BORDEREAU, MONTANT, "
               "MONTANT_REALISE, REFERENCE, RECEPTION_ID, IMPUTATION_ID, NO_LIQUIDATION, COMPTE_ID, SERVCODE, COMPTE) VALUES "
               "(990061, '0760002B', 1, '12', '3', 150, 40, 'LIQ 2016', 990051, 990041, '000045', 990012, 'ALO', '6061'), "
               "(990062, '0760002B', 2, '13', '3', 80, 80, 'SOLDEE', 990051, 990041, '000046', 990011, 'ALO', '6061')");
    a->Execute("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, RECEPTION_ID, NUMERO, NO_BORDEREAU, "
               "NO_ORDRE, MONTANT, MONTANT_REALISE, REFERENCE, DEBITEUR, IMPUTATION_ID, COMPTE_ID, SERVCODE, COMPTE) VALUES "
               "(990071, '0760002B', 990051, 3, '4', '00077', 60, 0, 'ORDRE 2016', 'FAMILLE DURAND', 990041, 990011, 'ALO', "
               "'7067')");
}

// Receivables on link accounts of the previous chart, some with no counterpart in the new one.
inline void CreancesSurComptesDeLiaison(const DeuxBases& b) {
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'O', NB_DECIMALES = 0");
    a->Execute("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0760002B'");
    a->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, COMPTE_EX_ANT) VALUES "
               "(98001, '49901', NULL), (98002, '49902', NULL), (98003, '49903', 98004), (98004, '49904', NULL)");
    a->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, SUBDIVISION) VALUES "
               "(8101, '0760001A', 98002, '49902', 'N'), (8102, '0760001A', 98003, '49903', 'N'), "
               "(8103, '0760002B', 98002, '49902', 'N'), (8104, '0760002B', 98001, '49901', 'N')");
    // receivable: establishment, origin, account, total, collected, convention, end of convention, invoice
    struct C {
        int id;
        const char *etab, *origine;
        int compte, total, realise;
        const char *convention, *fin, *facture;
    };
    const C creances[] = {
        {9001, "0760001A", "4", 8102, 60, 0, "CONV-1", "N", "17F0000001"},
        {9002, "0760001A", "4", 8102, 40, 40, "CONV-2", "N", nullptr},  // paid, its convention not ended
        {9003, "0760001A", "4", 8102, 50, 50, "CONV-3", "O", nullptr},  // paid and ended
        {9004, "0760002B", "1", 8103, 100, 30, nullptr, nullptr, nullptr},
        {9005, "0760002B", "2", 8104, 70, 0, nullptr, nullptr, nullptr},  // its account has a counterpart
        {9006, "0760002B", "4", 8103, 90, 0, "CONV-6", "N", nullptr},
        {9007, "0760002B", "2", 8103, 15, 0, nullptr, nullptr, nullptr},
        {9008, "0760001A", "4", 8102, 200, 0, nullptr, nullptr, "17F0000008"},  // received from the budget
    };
    for (const C& c : creances) {
        db::Run(*a,
                "INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, ETABLISSEMENT_ID, EXERCICE, "
                "MONTANT_REALISE, CONVENTION, FACTURE) VALUES (:id, :numero, DATE_ADD('2017-03-04', INTERVAL :id - 9001 DAY), "
                "2, :origine, :etab, 2017, :realise, :conv, :facture)",
                {{"id", c.id}, {"numero", QString("17CA1%1").arg(c.id)}, {"origine", c.origine}, {"etab", c.etab},
                 {"realise", c.realise}, {"conv", c.convention ? db::Value(c.convention) : db::Value()},
                 {"facture", c.facture ? db::Value(c.facture) : db::Value()}});
        db::Run(*a,
                "INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE, "
                "DEBITEUR, AVENANT, FIN_CONVENTION) VALUES (:id, :id, :compte, :total, :ref, 'FAMILLE DUPONT', 1, :fin)",
                {{"id", c.id}, {"compte", c.compte}, {"total", c.total}, {"ref", QString("REF %1").arg(c.id)},
                 {"fin", c.fin ? db::Value(c.fin) : db::Value()}});
    }
    // The new chart: 49902 may hold the agency's receivables only, 49903 stays but the old 49903 was the
    // renumbered 49904, which is gone.
    auto n = ouvrir(b.nouvelle);
    n->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (98001, '49901'), (98002, '49902'), (98003, '49903')");
    n->Execute("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (98001, 'CREET'), (98002, 'CREAG'), (98003, 'CREET')");
}

}  // namespace qor::torvane::rollover::testing
