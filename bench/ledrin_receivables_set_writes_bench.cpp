// The pupils' receivables set against a set-based anchor of the same rows: a set of 20 000 new pupils'
// receivables read, checked and recorded by the program (the reception, then every receivable and its
// version), then the same rows written by plain INSERT ... SELECT statements in one transaction (the
// reception, the receivables, the versions, copied from the program's own); program and anchor run
// alternately, each run's rows removed outside the timing, best of three each. Run through scripts/bench.
//   Prints TIME receivables-pupil-set-record-2e4 <s> (the recording's transaction),
//   TIME receivables-pupil-set-anchor-2e4 <s>, RATIO receivables-pupil-set-2e4 <program/anchor>,
//   TIME receivables-pupil-set-whole-2e4 <s> (read, checked and recorded) and the recording's statements.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "framework/transaction_guard.h"
#include "ledrin/receivables/reception/receivable_reception.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receivables_test;

namespace {

constexpr int kEleves = 20000;

// FMEDK.DBF (the set's number) and FME.DBF: one receivable a pupil, each with its own address.
void EcrireJeu(const QString& dossier) {
    using F = dbf::DbfField;
    dbf::DbfTable entete({F{"FMEETA", 'C', 8, 0}, F{"FMENOTR", 'C', 6, 0}});
    const int r0 = entete.AppendRecord();
    entete.SetString(r0, 0, QString::fromLatin1(kCollege));
    entete.SetString(r0, 1, QStringLiteral("18101"));
    entete.Save(dossier + QStringLiteral("/FMEDK.DBF"));
    const std::vector<F> champs{F{"FMEETA", 'C', 8, 0},  F{"FMEPAY", 'C', 20, 0}, F{"FMENOET", 'C', 5, 0},
                                F{"FMEANEX", 'C', 2, 0}, F{"FMETRIM", 'C', 2, 0}, F{"FMECL4", 'C', 10, 0},
                                F{"FMEMONT", 'N', 12, 2}, F{"FMEREF", 'C', 40, 0}, F{"FMEDIV", 'C', 5, 0},
                                F{"FMERESP", 'C', 50, 0}, F{"FMEADR1", 'C', 40, 0}, F{"FMEADR2", 'C', 40, 0},
                                F{"FMECLD", 'C', 5, 0},  F{"FMECOM", 'C', 30, 0}, F{"FMETYPE", 'C', 1, 0}};
    dbf::DbfTable eleves(champs, dbf::DbfLevel::DBase3, QStringLiteral("CP850"));
    const auto texte = [&](int r, const char* champ, const QString& v) {
        for (std::size_t k = 0; k < champs.size(); ++k)
            if (champs[k].name == QLatin1String(champ)) eleves.SetString(r, static_cast<int>(k), v);
    };
    for (int i = 0; i < kEleves; ++i) {
        const int r = eleves.AppendRecord();
        texte(r, "FMEETA", QString::fromLatin1(kCollege));
        texte(r, "FMENOET", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        texte(r, "FMEANEX", QStringLiteral("18"));
        texte(r, "FMETRIM", QStringLiteral("2"));
        texte(r, "FMECL4", QStringLiteral("41191"));
        eleves.SetCurrency(r, 6, Currency::fromUnits(60 + i % 40));
        texte(r, "FMEREF", QStringLiteral("PUPIL %1").arg(i));
        texte(r, "FMEDIV", QStringLiteral("5B"));
        texte(r, "FMERESP", QStringLiteral("PARENT %1").arg(i));
        texte(r, "FMEADR1", QStringLiteral("%1 AVENUE BASSE").arg(i % 500));
        texte(r, "FMECLD", QStringLiteral("69001"));
        texte(r, "FMECOM", QStringLiteral("LYON"));
        texte(r, "FMETYPE", QStringLiteral("C"));
    }
    eleves.Save(dossier + QStringLiteral("/FME.DBF"));
}

// The anchor: the same reception, receivables and versions, copied from the program's rows by set
// statements, in one transaction.
void Ancre(TdmMain& dm) {
    db::Connection& c = dm.MyConnection();
    TransactionGuard t(dm);
    db::Run(c, QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, NUMERO, DATE_RECEPTION, CONFIRME, ETABLISSEMENT_ID, ORIGINE, "
                              "ETAB_ORIGINE) SELECT RECEPTION_ID + 1000000000, NUMERO + 1, DATE_RECEPTION, CONFIRME, "
                              "ETABLISSEMENT_ID, ORIGINE, ETAB_ORIGINE FROM T_BENCH_RECEPTIONS"));
    db::Run(c, QStringLiteral("INSERT INTO CREANCES SELECT * FROM T_BENCH_CREANCES"));
    db::Run(c, QStringLiteral("INSERT INTO VERSIONS_CREANCES SELECT * FROM T_BENCH_VERSIONS"));
    t.Commit();
}

void Effacer() {
    for (const char* s : {"DELETE FROM VERSIONS_CREANCES", "DELETE FROM CREANCES", "DELETE FROM RECEPTIONS", "DELETE FROM W_JOURNAL"})
        Sql(QString::fromLatin1(s));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setCurrentProgram(ledrin::Program());
    PreparerBase();
    Poste poste;
    QTemporaryDir dossier;
    EcrireJeu(dossier.path());
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();

    double enregistrement = 1e9, ancre = 1e9, tout = 1e9;
    long long questions = 0;
    bool juste = true;
    for (int essai = 0; essai < 3; ++essai) {
        Effacer();
        QElapsedTimer t;
        t.start();
        ledrin::receivables_reception::TdmAssistRecepCreance dm(*poste.dm, College());
        dm.SetEtablissementsUtilisateur({{QString::fromLatin1(kCollege), QStringLiteral("B")}});
        const auto lu = dm.lectureCreancesEleves(dossier.path(), {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        if (!lu.ok) return 1;
        dm.VerifierCreancesExistantes(ledrin::receivables_reception::Eleves);
        dm.CalculerTropPercus(ledrin::receivables_reception::Eleves);
        const long long q0 = bench::StatutSession(poste.dm->MyConnection(), "Questions");
        QElapsedTimer e;
        e.start();
        dm.Enregistrer(ledrin::receivables_reception::Eleves, lu.numero);
        enregistrement = std::min(enregistrement, Secondes(e));
        tout = std::min(tout, Secondes(t));
        questions = bench::StatutSession(poste.dm->MyConnection(), "Questions") - q0 - 1;
        juste = juste && Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = "
                                               "V.CREANCE_ID WHERE V.ADRESSE_1 LIKE '% AVENUE BASSE'")) == kEleves;
        // The program's rows, kept aside for the anchor (outside the timing).
        for (const char* s : {"DROP TABLE IF EXISTS T_BENCH_RECEPTIONS, T_BENCH_CREANCES, T_BENCH_VERSIONS",
                              "CREATE TABLE T_BENCH_RECEPTIONS AS SELECT * FROM RECEPTIONS",
                              "CREATE TABLE T_BENCH_CREANCES AS SELECT * FROM CREANCES",
                              "CREATE TABLE T_BENCH_VERSIONS AS SELECT * FROM VERSIONS_CREANCES"})
            admin->Execute(QString::fromLatin1(s));
        Effacer();
        e.restart();
        Ancre(*poste.dm);
        ancre = std::min(ancre, Secondes(e));
    }
    admin->Execute(QStringLiteral("DROP TABLE IF EXISTS T_BENCH_RECEPTIONS, T_BENCH_CREANCES, T_BENCH_VERSIONS"));
    std::printf("TIME receivables-pupil-set-record-2e4 %.3f\nTIME receivables-pupil-set-anchor-2e4 %.3f\n"
                "RATIO receivables-pupil-set-2e4 %.2f\nTIME receivables-pupil-set-whole-2e4 %.3f\n",
                enregistrement, ancre, enregistrement / ancre, tout);
    std::printf("recording of %d pupils' receivables: %lld statements\n", kEleves, questions);
    return juste ? 0 : 1;
}
