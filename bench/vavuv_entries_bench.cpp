// The cash office's daily entries: 5 000 pending expenses listed and their list printed (laid out),
// then 1 000 cycles of creating, modifying and deleting a group 24 operation (payment of receipts
// back, with its companion). Run through scripts/bench.
// Then 500 transactions of 16 postings to the cash accounts, made one by one and as one list.
//   Prints TIME vavuv-expenses-list-5000 <s>, TIME vavuv-expenses-print-5000 <s>,
//   TIME vavuv-group24-cycles-1000 <s>, TIME vavuv-postings-16x500-one-by-one <s> and
//   TIME vavuv-postings-16x500-list <s>, each of the two postings beside its set-based anchor (RATIO
//   vavuv-postings-16x500-one-by-one-setbased, RATIO vavuv-postings-16x500-list-setbased) and its
//   anchor of one transaction per operation (RATIO ...-setbased-per-transaction), with the
//   statements each sent.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "replay_anchor.h"
#include "framework/transaction_guard.h"
#include "platform/report/report.h"
#include "vavuv/expenses/expenses.h"
#include "vavuv/expenses/tests/support_depenses.h"
#include "vavuv/operations/operations.h"

using qor::bench::Secondes;
using namespace depenses_test;
using namespace qor::vavuv::expenses;
using namespace qor::vavuv::operations;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    setCurrentProgram(qor::vavuv::Program());
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    Sql(QStringLiteral("DELETE L FROM LIGNES_AUTRES_OPERATIONS L JOIN AUTRES_OPERATIONS_REGIES A ON A.AUTRE_OPERATION_VAVUV_ID "
                       "= L.AUTRE_OPERATION_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID "
                       "WHERE O.VAVUV_ID = %1").arg(kRegie));
    Sql(QStringLiteral("DELETE A FROM AUTRES_OPERATIONS_REGIES A JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                       "A.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1").arg(kRegie));
    ViderDepenses();
    ViderRegies();
    CreerRegie();
    CreerAvances();
    Sql(QStringLiteral("INSERT INTO REGIES_RECETTES (VAVUV_ID) VALUES (%1)").arg(kRegie));
    Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, "
                       "VAVUV_COMPTE_ID, MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES (993100009, %1, %1, %2, 'CBENC', "
                       "'CHQ', 'Chèques')").arg(kRegie).arg(Compte(5112)));
    Poste poste;
    RecevoirAvance(*poste.dm, 10000000);
    // 5 000 pending card expenses of two lines each, written in bulk without their postings (the card
    // account is not checked against its documents): the list and its print are timed.
    {
        qor::TransactionGuard t(*poste.dm);
        auto& c = poste.dm->MyConnection();
        for (int i = 1; i <= 5000; ++i) {
            const long long op = poste.dm->GetNewId(), d = poste.dm->GetNewId();
            qor::db::Run(c, QStringLiteral("INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, MOYEN_REGLEMENT_VAVUV_ID) "
                                           "VALUES (:op, :r, :m)"),
                         {{QStringLiteral("op"), op}, {QStringLiteral("r"), kRegie}, {QStringLiteral("m"), depenses_test::kCarte}});
            qor::db::Run(c, QStringLiteral("INSERT INTO DEPENSES_REGIES (DEPENSE_VAVUV_ID, OPERATION_VAVUV_ID, "
                                           "MOYEN_REGLEMENT_VAVUV_ID, FOURNISSEUR_VAVUV_ID, VAVUV_ID, NUMERO, MONTANT, DATE_DEPENSE) "
                                           "VALUES (:d, :op, :m, :f, :r, :n, 30, '2018-06-15')"),
                         {{QStringLiteral("d"), d},
                          {QStringLiteral("op"), op},
                          {QStringLiteral("m"), depenses_test::kCarte},
                          {QStringLiteral("f"), kFournisseur},
                          {QStringLiteral("r"), kRegie},
                          {QStringLiteral("n"), i}});
            qor::db::Run(c, QStringLiteral("INSERT INTO LIGNES_DEPENSES_REGIES (LIGNE_DEPENSE_VAVUV_ID, DEPENSE_VAVUV_ID, "
                                           "NATURE_DEPENSE_VAVUV_ID, MONTANT) VALUES (:a, :d, :n1, 20), (:b, :d2, :n2, 10)"),
                         {{QStringLiteral("a"), poste.dm->GetNewId()},
                          {QStringLiteral("b"), poste.dm->GetNewId()},
                          {QStringLiteral("d"), d},
                          {QStringLiteral("d2"), d},
                          {QStringLiteral("n1"), kFourn},
                          {QStringLiteral("n2"), kLivres}});
        }
        t.Commit();
    }
    SessionContext ctx = Contexte();
    ctx.codeMetropole = QLatin1Char('M');
    TdmdepenseRegisseur depenses(*poste.dm, ctx, Regie());
    {
        QElapsedTimer t;
        t.start();
        const auto liste = depenses.ChargerDepenses(0, 0, Currency(), QString());
        std::printf("TIME vavuv-expenses-list-5000 %.3f (%zu rows)\n", Secondes(t), liste.size());
    }
    {
        QElapsedTimer t;
        t.start();
        auto document = depenses.DocumentDepenses(0, 1, Currency(), QString());
        document->render();
        std::printf("TIME vavuv-expenses-print-5000 %.3f\n", Secondes(t));
    }
    // Group 24: cash and cheques paid back, changed to cheques and holiday vouchers... and deleted.
    {
        qor::vavuv::posting::TdmRegiesMod recettes(*poste.dm, ctx, Regie());
        qor::TransactionGuard t(*poste.dm);
        const auto op = recettes.CreerOperation(10, 100, 0);
        recettes.MouvementerCompte(Compte(5112), qor::vavuv::posting::kMoyenRecette, Currency::fromUnits(100000), op);
        recettes.MouvementerCompte(Compte(700), qor::vavuv::posting::kNatureRecette, Currency::fromUnits(100000), op);
        t.Commit();
    }
    TdmOperationsRegies operations(*poste.dm, ctx, Regie());
    {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i) {
            TGroupeOperation o;
            o.Groupe = 24;
            o.MontantCaisse = Currency::fromUnits(5);
            o.MontantCheque = Currency::fromUnits(3);
            operations.Ajouter(o);
            const TGroupeOperation charge = operations.ChargerGroupe(24, true);  // as its dialog opens it
            o.MontantCaisse = Currency();
            o.MontantCheque = Currency::fromUnits(7);
            operations.Modifier(o, charge);
            operations.Supprimer(operations.ChargerGroupe(24, true));
        }
        std::printf("TIME vavuv-group24-cycles-1000 %.3f\n", Secondes(t));
    }
    {
        namespace posting = qor::vavuv::posting;
        posting::TdmRegiesMod base(*poste.dm, ctx, Regie());
        for (const bool liste : {false, true}) {
            // The same rows written set-based in one journalled transaction.
            auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
            auto rejeu = std::make_unique<qor::bench::RejeuEnsembliste>(*admin);
            const long long questions = qor::bench::StatutSession(poste.dm->MyConnection(), "Questions");
            qor::bench::ProfilSession profil(poste.dm->MyConnection());
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 500; ++i) {
                qor::TransactionGuard tr(*poste.dm);
                const auto op = base.CreerOperation(10, 100, 0);
                std::vector<posting::TMouvementCompte> mouvements;
                for (int k = 0; k < 4; ++k) {
                    mouvements.push_back({Compte(531), posting::kMoyenDebit, Currency::fromUnits(2), op});
                    mouvements.push_back({Compte(544), posting::kCompteCredit, Currency::fromUnits(2), op});
                    mouvements.push_back({Compte(544), posting::kCompteDebit, Currency::fromUnits(1), op});
                    mouvements.push_back({Compte(531), posting::kMoyenCredit, Currency::fromUnits(1), op});
                }
                if (liste)
                    base.MouvementerComptes(mouvements);
                else
                    for (const auto& m : mouvements) base.MouvementerCompte(m.compte, m.type, m.montant, m.operation);
                tr.Commit();
            }
            const double postings = Secondes(t);
            const char* nom = liste ? "vavuv-postings-16x500-list" : "vavuv-postings-16x500-one-by-one";
            profil.Imprimer(nom, 500);
            std::printf("TIME %s %.3f\n", nom, postings);
            const long long envoyees = qor::bench::StatutSession(poste.dm->MyConnection(), "Questions") - questions;
            rejeu->Mesurer(*poste.dm, nom, postings, envoyees);
            // The batch is 500 transactions: the same rows again, one transaction per operation.
            rejeu->MesurerParTransaction(*poste.dm, nom, postings, envoyees, QStringLiteral("OPERATION_VAVUV_ID"));
        }
    }
    qor::testing::ExpectBooksBalanced(Base());
    return 0;
}
