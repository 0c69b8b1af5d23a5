// Session validation of a large draft journal. Run through scripts/bench.
//   10 000 draft entries of general values (40 000 lines, one in ten an expense paid before
//   authorisation) are validated by one session: the time it takes, and the proof that it is one
//   transaction — a reader polling the base meanwhile sees either none or all of them validated, and
//   the workstation's connection commits three times (flag set, validation, flag freed).
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/session_validation.h"

using namespace qor::ledrin::ledger;

using namespace qor;

namespace {

constexpr int kEcritures = 10000;

long long scalar(db::Connection& c, const QString& sql) {
    db::Query q(&c, sql);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsLargeInt();
}

long long statut(db::Connection& c, const char* variable) {
    db::Query q(&c, QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QString::fromLatin1(variable)));
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(1).AsLargeInt();
}

void preparer(db::Connection& admin) {
    admin.Execute(
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, ANNEE_EXERCICE, "
        "NB_DECIMALES) VALUES (1, 'E', 'O', 2018, 2)");
    admin.Execute(
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, "
        "TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    admin.Execute("CALL creer_comptes_cg('0750001A', 1)");
    admin.Execute(
        "UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE NUMERO = "
        "'47210') WHERE ETABLISSEMENT_ID = '0750001A'");
    admin.Execute(
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, DATE_SAISIE, "
        "NUMERO_ECRITURE, ORIGINE, BILAN_ENTREE) SELECT 1000000000 + seq, '0750001A', 'G', seq, "
        "'2018-06-01', 0, "
        "'OC', 'N' FROM seq_1_to_10000");
    // Four lines each: three debits and one credit; one entry in ten pays petty expenses in cash.
    const auto compte = [](const char* numero) {
        return QStringLiteral("(SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE NUMERO = '%1')")
            .arg(QString::fromLatin1(numero));
    };
    const QString lignes = QStringLiteral(
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, "
        "REFERENCE, DEBIT, CREDIT) "
        "SELECT 2000000000 + seq * 4 + %1, 1000000000 + seq, IF(seq MOD 10 = 0, %2, %3), %4, CONCAT('PIECE "
        "', seq), %5, %6 "
        "FROM seq_1_to_10000");
    admin.Execute(lignes.arg(0).arg(compte("47210"), compte("6064")).arg(1).arg("60", "NULL"));
    admin.Execute(lignes.arg(1).arg(compte("6066"), compte("6066")).arg(2).arg("30", "NULL"));
    admin.Execute(lignes.arg(2).arg(compte("6067"), compte("6067")).arg(3).arg("10", "NULL"));
    admin.Execute(lignes.arg(3).arg(compte("5311"), compte("4011")).arg(4).arg("NULL", "100"));
}

}  // namespace

int main() {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    QElapsedTimer prep;
    prep.start();
    preparer(*admin);
    qor::bench::PurgerJournalPreparation(*admin);
    std::printf("preparation: %d drafts, %lld lines in %.1f s\n", kEcritures,
                scalar(*admin, "SELECT COUNT(*) FROM LIGNES_ECRITURES"),
                static_cast<double>(prep.elapsed()) / 1000.0);

    AnneeExercice = 2018;
    DateTravail = QDate(2018, 6, 30);
    ExerciceCourant = true;
    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    // A failed run says why.
    dm.SetLog([](char, const QString& texte, const QString&) { std::fprintf(stderr, "%s\n", qPrintable(texte)); });
    SessionContext session =
        SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    session.anneeExercice = AnneeExercice;
    session.dateTravail = DateTravail;
    session.exerciceCourant = ExerciceCourant;
    TdmAssistValidSession validation(dm, session);

    // A reader on its own connection: it must never see part of the session validated.
    std::atomic<bool> fini{false};
    std::set<long long> vus;
    long long lectures = 0;
    std::thread lecteur([&] {
        db::Connection c;
        c.Open(tdb.AppParams());
        while (!fini.load()) {
            vus.insert(scalar(c, "SELECT COUNT(*) FROM ECRITURES WHERE NUMERO_ECRITURE > 0"));
            ++lectures;
        }
        vus.insert(scalar(c, "SELECT COUNT(*) FROM ECRITURES WHERE NUMERO_ECRITURE > 0"));
    });

    // The anchor, in the same run on the same drafts: the validation's own set-based statements (one
    // UPDATE that numbers the drafts in order, one INSERT ... SELECT of the expenses paid before
    // authorisation), run bare on another connection and rolled back; the best of three. The same
    // statements without the server copying the entries' new values onto their lines tell what that
    // copy costs.
    const auto [menues, diverses] = validation.GetComptesDAO();
    const auto ancre = [&] {
        double meilleur = 1e9;
        for (int i = 0; i < 3; ++i) {
            admin->Execute("START TRANSACTION");
            QElapsedTimer t;
            t.start();
            const int n = ValiderBrouillardsEnBloc(*admin, session, QLatin1Char('G'), QDate(2018, 6, 30), 0, menues,
                                                   diverses, true);
            meilleur = std::min(meilleur, static_cast<double>(t.nsecsElapsed()) / 1e9);
            admin->Execute("ROLLBACK");
            if (n != kEcritures) std::printf("anchor: %d entries validated, not %d\n", n, kEcritures);
        }
        return meilleur;
    };
    const double ancreSeule = ancre();
    db::Query copie(admin.get(), "SHOW CREATE TRIGGER ecritures_origine_au");
    copie.Open();
    const QString recreer = copie.Fields(2).AsString();
    copie.Close();
    admin->Execute("DROP TRIGGER ecritures_origine_au");
    const double ancreSansCopie = ancre();
    admin->Execute(recreer);

    // The workstation was working before: the journal rows the preparation wrote are purged by one
    // earlier start, not by the validation.
    {
        const long long lignes = scalar(*admin, "SELECT COUNT(*) FROM W_JOURNAL");
        QElapsedTimer t;
        t.start();
        dm.StartTrans(true);
        dm.Rollback();
        std::printf("purge of the preparation's %lld journal rows by an earlier start: %.2f s\n",
                    lignes, static_cast<double>(t.nsecsElapsed()) / 1e9);
    }

    const long long commitsAvant = statut(dm.MyConnection(), "Com_commit");
    QElapsedTimer timer;
    timer.start();
    const TResultatValidation r = validation.Executer(QLatin1Char('G'), QDate(2018, 6, 30), false);
    const double secondes = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const long long commits = statut(dm.MyConnection(), "Com_commit") - commitsAvant;
    fini = true;
    lecteur.join();

    std::printf("validation: %s, %d entries in %.2f s (%.0f entries/s)\n", r.succes ? "done" : "FAILED",
                r.nombreValidees, secondes, r.nombreValidees / secondes);
    std::printf("numbers 1..%lld, %lld distinct, %lld expenses paid before authorisation recorded\n",
                scalar(*admin, "SELECT MAX(NUMERO_ECRITURE) FROM ECRITURES"),
                scalar(*admin, "SELECT COUNT(DISTINCT NUMERO_ECRITURE) FROM ECRITURES"),
                scalar(*admin, "SELECT COUNT(*) FROM ECRITURES_DAO"));
    std::printf(
        "one transaction: %lld commits on the workstation (flag, validation, flag); a reader polled %lld "
        "times "
        "and saw validated counts {",
        commits, lectures);
    for (long long v : vus) std::printf(" %lld", v);
    std::printf(" }\n");
    std::printf("the same set-based statements alone: %.2f s, of which the entries' values copied onto their "
                "lines by the server's triggers %.2f s (%.2f s without that copy)\n",
                ancreSeule, ancreSeule - ancreSansCopie, ancreSansCopie);
    std::printf("RATIO validation-1e4-setbased %.3f %.3f %.2f\n", secondes, ancreSeule, secondes / ancreSeule);
    const bool atomique = vus.size() <= 2 && vus.count(0) + vus.count(kEcritures) == vus.size();
    return r.succes && r.nombreValidees == kEcritures && atomique ? 0 : 1;
}
