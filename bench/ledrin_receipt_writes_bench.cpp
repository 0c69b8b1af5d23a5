// A receipt's save against a set-based anchor of the same rows: a new receipt of N lines (200 and
// 2 000) each settling one receivable, saved by the program (every receivable read with a locking read,
// the checks, the rows written as sets), then the same rows written by plain SQL in one transaction (the
// receipt, one INSERT ... SELECT of the lines, one UPDATE ... JOIN of the realised amounts); program and
// anchor run alternately, best of three each, and what they stored is compared. Also the statements of
// one save (the server's own counters of the connection). Run through scripts/bench.
//   Prints TIME receipt-save-<N> <s>, TIME receipt-anchor-<N> <s>, RATIO receipt-save-<N> <program/anchor>,
//   and the save's counters; fails when the rows differ or a realised amount is not its lines' sum.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "framework/transaction_guard.h"
#include "ledrin/receipts/receipts.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "platform/db/json_rows.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receipts_test;

namespace {

constexpr long long kPremiere = 991000;  // the receivables are kPremiere + 1 .. kPremiere + N

ledrin::receipts::EditionLignes Lignes(int n) {
    ledrin::receipts::EditionLignes e;
    for (int i = 1; i <= n; ++i) {
        ledrin::receipts::LigneEncaissement l;
        l.SetCreanceID(kPremiere + i);
        l.SetNumeroCreance(QStringLiteral("18CB2%1").arg(i, 7, 10, QLatin1Char('0')) + QLatin1Char('0'));
        l.SetCompteCGID(kCreances);
        l.SetMontant(Currency::fromUnits(40));
        e.Ajouter(l);
    }
    return e;
}

// The anchor: the same receipt and lines by plain statements, the lines and realised amounts as sets.
std::int64_t Ancre(TdmMain& dm, int n, std::int64_t& prochainId) {
    db::Connection& c = dm.MyConnection();
    TransactionGuard trans(dm);
    const std::int64_t id = prochainId++;
    db::Run(c, QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                              "MONTANT, TIREUR, BORDEREAU, NUMERO_CHEQUE, DATE_SAISIE) SELECT :id, COALESCE(MAX(NUMERO), 0) + 1, "
                              "2, :cpt, :m, 'MAIRIE', 'N', '', '2018-06-15' FROM ENCAISSEMENTS_COMPTABLES"),
            {{QStringLiteral("id"), static_cast<long long>(id)}, {QStringLiteral("cpt"), kBanque},
             {QStringLiteral("m"), Currency::fromUnits(40LL * n)}});
    db::JsonRows lignes;
    for (int i = 1; i <= n; ++i)
        lignes.Add({static_cast<long long>(prochainId++), static_cast<long long>(id), kPremiere + i, kCreances,
                    Currency::fromUnits(40), QStringLiteral("N"), QString()});
    const QString colonnes = QStringLiteral(
        "'$[*]' COLUMNS (ID BIGINT PATH '$[0]', ENC BIGINT PATH '$[1]', CR BIGINT PATH '$[2]', CPT BIGINT PATH '$[3]', "
        "M DECIMAL(30,4) PATH '$[4]', EXT VARCHAR(10) PATH '$[5]', REF VARCHAR(100) PATH '$[6]')");
    db::Run(c, QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, CREANCE_ID, "
                              "COMPTE_CG_ID, MONTANT, RECETTE_EXTERNE, REFERENCE) SELECT ID, ENC, CR, CPT, M, EXT, REF FROM "
                              "JSON_TABLE(:l, ") + colonnes + QStringLiteral(") J"),
            {{QStringLiteral("l"), lignes.Text()}});
    db::Run(c, QStringLiteral("UPDATE CREANCES C JOIN JSON_TABLE(:l, ") + colonnes +
                   QStringLiteral(") J ON C.CREANCE_ID = J.CR SET C.MONTANT_REALISE = C.MONTANT_REALISE + J.M"),
            {{QStringLiteral("l"), lignes.Text()}});
    trans.Commit();
    return id;
}

// The lines of two receipts that differ (receivable, account, amount, flag, reference).
long long Differences(std::int64_t a, std::int64_t b) {
    const QString lignes = QStringLiteral("SELECT CREANCE_ID, COMPTE_CG_ID, MONTANT, RECETTE_EXTERNE, COALESCE(REFERENCE, ''), "
                                          "TROP_PERCU_ID FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_COMPTABLE_ID = %1");
    return Entier(QStringLiteral("SELECT COUNT(*) FROM ((%1 EXCEPT %2) UNION ALL (%2 EXCEPT %1)) D")
                      .arg(lignes.arg(a), lignes.arg(b)));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PreparerBase();
    Poste poste;
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, EXERCICE) "
                       "SELECT %1 + seq, CONCAT('18CB2', LPAD(seq, 7, '0'), '0'), '2', '0750002B', 0, 2018 FROM seq_1_to_2000")
            .arg(kPremiere));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE) "
                       "SELECT CREANCE_ID, CREANCE_ID, %1, 1000000, CONCAT('REF ', CREANCE_ID) FROM CREANCES WHERE CREANCE_ID > %2")
            .arg(kCreances)
            .arg(kPremiere));
    Sql(QStringLiteral("ANALYZE TABLE CREANCES, VERSIONS_CREANCES"));
    qor::bench::PurgerJournalPreparation(Connexion());

    ledrin::receipts::TdmEncaissements dm(*poste.dm, College());
    std::int64_t prochainId = 900000000;
    bool juste = true;
    for (const int n : {200, 2000}) {
        double programme = 1e9, ancre = 1e9;
        std::int64_t dernierProgramme = 0, derniereAncre = 0;
        long long questions = 0, preparations = 0;
        for (int essai = 0; essai < 3; ++essai) {
            ledrin::receipts::EditionLignes e = Lignes(n);
            ledrin::receipts::SaisieEncaissement s;
            s.etablissementId = QString::fromLatin1(kCollege);
            s.compteId = kBanque;
            s.tireur = QStringLiteral("MAIRIE");
            s.montant = Currency::fromUnits(40LL * n);
            const long long q0 = qor::bench::StatutSession(poste.dm->MyConnection(), "Questions");
            const long long p0 = qor::bench::StatutSession(poste.dm->MyConnection(), "Com_stmt_prepare");
            QElapsedTimer t;
            t.start();
            const auto r = dm.Enregistrer(s, e, nullptr);
            programme = std::min(programme, Secondes(t));
            // Each reading of a counter is one statement of its own.
            questions = qor::bench::StatutSession(poste.dm->MyConnection(), "Questions") - q0 - 2;
            preparations = qor::bench::StatutSession(poste.dm->MyConnection(), "Com_stmt_prepare") - p0;
            if (!r.Ok()) {
                std::printf("save refused: %d %s\n", r.message, qPrintable(r.texte));
                return 1;
            }
            dernierProgramme = r.id;
            t.restart();
            derniereAncre = Ancre(*poste.dm, n, prochainId);
            ancre = std::min(ancre, Secondes(t));
        }
        const long long differences = Differences(dernierProgramme, derniereAncre);
        juste = juste && differences == 0;
        std::printf("TIME receipt-save-%d %.4f\nTIME receipt-anchor-%d %.4f\nRATIO receipt-save-%d %.2f\n", n, programme, n,
                    ancre, n, programme / ancre);
        std::printf("receipt of %d lines: %lld statements, %lld prepared, %lld lines differ from the anchor's\n", n,
                    questions, preparations, differences);
    }
    const long long faux = Entier(QStringLiteral(
        "SELECT COUNT(*) FROM CREANCES C WHERE C.CREANCE_ID > 991000 AND C.MONTANT_REALISE <> (SELECT COALESCE(SUM(MONTANT), 0) "
        "FROM LIGNES_ENCAISSEMENTS L WHERE L.CREANCE_ID = C.CREANCE_ID)"));
    std::printf("%lld realised amounts off their lines\n", faux);
    return juste && faux == 0 ? 0 : 1;
}
