// The cash-office authorisations: the list of 1 000 authorisations of one establishment, the reading
// of one authorisation holding 100 means of payment and 200 natures, what the detail window and the
// means dialog read on opening in an establishment of 3 000 régie accounts, and the HABILREG set
// written (seven dBase tables) and marked sent. Run through scripts/bench.
//   Prints TIME habilitations-list-1000 <s>, TIME habilitation-load-300 <s>,
//   TIME habilitation-detail-3000-accounts <s> and TIME habilreg-set-300 <s>.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/business_objects_cash_office.h"
#include "ledrin/cash_office_rights/means.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "ledrin/cash_office_rights/transfer/habilreg_set.h"

using qor::bench::Secondes;
using namespace habilitations_test;

// Builds 1 000 authorisations in SQL, gives the first one all the detail, and measures four steps
// on it in the order a user would meet them: list, load, detail window, transfer. The object
// filled by the load is passed on to the detail reads, so that order must be kept. Further
// accounts are inserted between the load and the detail reads, outside the timings. The rows
// created here are removed at the end.
int main() {
    HabilitationsBase::SetUpTestSuite();
    HabilitationsBase::Vider();
    Poste poste;
    // The recursive series below run up to 3 000 steps, and a lower session limit would leave them
    // incomplete.
    Sql(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
    Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL "
                       "SELECT I + 1 FROM N WHERE I < 1000) SELECT 99500000 + I, CONCAT('ZZ BANC ', I), 'Adjoint' FROM N"));
    // The authorisation takes its holder's id, and its number is that id less 99500000: holder
    // 99500001 gets number 1, and holder 99501000 gets number 1000.
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                       "REGISSEUR_ID, NUMERO, DUREE, OBJET, TRANSFERE) SELECT REGISSEUR_ID, '0759901R', 'RRA', REGISSEUR_ID, "
                       "REGISSEUR_ID - 99500000, 365, CONCAT('OBJET ', REGISSEUR_ID), 'N' FROM REGISSEURS "
                       "WHERE REGISSEUR_ID BETWEEN 99500001 AND 99501000"));
    // The first one holds 100 means and 100 natures of each kind.
    const long long id = 99500001;
    // The first authorisation gets both a receipts row and an advances row, to go with the means
    // and the two kinds of natures added next.
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, ENCAISSE_MAX, RECETTES_MENSUELLES) "
                       "VALUES (%1, 500, 1000)").arg(id));
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, DEPENSES_MENSUELLES, AVANCE) VALUES (%1, 300, 600)")
            .arg(id));
    // Adds 100 rows to a detail table. The compte argument also separates the id ranges: 1 gives
    // 99601001 to 99601100, and 2 starts at 99602001. Both extra and valeurs begin with a comma
    // and must be given or left empty together, or the columns and values no longer match. The
    // first arg call fills three markers at once, then each later call fills the lowest one left,
    // so their order counts.
    const auto lignes = [&](const QString& table, const QString& cle, int compte, const QString& extra, const QString& valeurs) {
        Sql(QStringLiteral("INSERT INTO %1 (%2, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE%3) WITH RECURSIVE N(I) AS "
                           "(SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100) SELECT 99600000 + %4 * 1000 + I, %5, %6, "
                           "CONCAT('C', I), CONCAT('Libellé ', I)%7 FROM N")
                .arg(table, cle, extra).arg(compte).arg(id).arg(Compte(kEtab, compte)).arg(valeurs));
    };
    lignes(QStringLiteral("MOYENS_REGLEMENT"), QStringLiteral("MOYEN_REGLEMENT_ID"), 1, QStringLiteral(", AVANCE_RECETTE"),
           QStringLiteral(", 'RRA'"));
    lignes(QStringLiteral("NATURES_RECETTES"), QStringLiteral("NATURE_RECETTE_ID"), 2, QString(), QString());
    lignes(QStringLiteral("NATURES_DEPENSES"), QStringLiteral("NATURE_DEPENSE_ID"), 3, QStringLiteral(", MONTANT_MAX"),
           QStringLiteral(", 50"));
    qor::bench::PurgerJournalPreparation(Connexion());

    TdmVisuHabilitation dm(*poste.dm, Contexte());
    QElapsedTimer t;
    t.start();
    // The rows go into the module's own qrGrilleVisu, where the count is read.
    dm.InitialiserGrilleVisu(kEtab, QString());
    std::printf("TIME habilitations-list-1000 %.3f (%d rows)\n", Secondes(t), dm.qrGrilleVisu.RecordCount());
    THabilVavuv h;
    t.restart();
    dm.Charger(id, h);
    std::printf("TIME habilitation-load-300 %.3f (%d means, %d natures)\n", Secondes(t), h.MoyenReglements().Count(),
                h.NaturesRecettes().Count() + h.NaturesDepenses().Count());
    // 3 000 receipt authorisation accounts in the establishment, half of them held by the other
    // authorisations.
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000) SELECT 99700000 + I, "
                       "'0759901R', 990004, CONCAT('4711', LPAD(I, 4, '0')), CONCAT('Regie ', I), '4' FROM N"));
    // Links authorisation 99500002 to account 99700002, and so on up to 99501000 with 99701000,
    // which makes 999 of the 3 000 accounts held. The update handles receipts rows that already
    // exist. The first authorisation is left out because it is the one being opened.
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES_RECETTES SET COMPTE_HABILITATION_ID = 99700000 + (HABILITATION_VAVUV_ID - 99500000) "
                       "WHERE HABILITATION_VAVUV_ID BETWEEN 99500002 AND 99501000"));
    // Creates the receipts rows that are still absent, with the same id arithmetic. IGNORE skips
    // those whose key is already present instead of failing the whole statement.
    Sql(QStringLiteral("INSERT IGNORE INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
                       "ENCAISSE_MAX, RECETTES_MENSUELLES) SELECT HABILITATION_VAVUV_ID, 99700000 + (HABILITATION_VAVUV_ID - 99500000), "
                       "500, 1000 FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID BETWEEN 99500002 AND 99501000"));
    // Restarted after the inserts, so the figure covers the reads alone: accounts, services, then
    // the accounts offered for the means.
    t.restart();
    const std::vector<CompteRegie> regie = dm.GetCptCG(h);
    TServices services;
    dm.GetServices(kEtab, services);
    TdmVisuMoyensReglement moyens(*poste.dm);
    const std::vector<CompteOffert> offerts = moyens.ComptesMoyens(kEtab, id);
    std::printf("TIME habilitation-detail-3000-accounts %.3f (%zu régie accounts, %zu means accounts)\n", Secondes(t),
                regie.size(), offerts.size());
    QTemporaryDir travail;
    TdmTransfertHR envoi(*poste.dm, Contexte());
    t.restart();
    // The set is written to a temporary folder, which QTemporaryDir removes when main returns.
    envoi.Transferer(id, travail.path());
    std::printf("TIME habilreg-set-300 %.3f\n", Secondes(t));
    // This comes before the two deletes because the authorisations refer to the holders and
    // accounts by id.
    HabilitationsBase::Vider();
    Sql(QStringLiteral("DELETE FROM REGISSEURS WHERE REGISSEUR_ID BETWEEN 99500001 AND 99501000"));
    Sql(QStringLiteral("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID BETWEEN 99700001 AND 99703000"));
    // The counts are printed for the reader and not compared, so a zero exit code says only that
    // the run reached its end.
    return 0;
}
