// The cash-office program: its start up to the menus of the chosen cash office (connection checks,
// cash offices offered, the cash office loaded, its authorisation type, the menu rule), the reception
// of an authorisation set of 300 means and natures and 2 000 bank agencies, and 10 000 postings to
// the cash office's accounts in one transaction. Run through scripts/bench.
//   Prints TIME vavuv-start-menus <s>, TIME vavuv-reception-300-2000 <s> and TIME vavuv-postings-10000 <s>.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/transaction_guard.h"
#include "vavuv/posting/cash_office_posting.h"
#include "vavuv/receptions/authorisation_reception.h"
#include "vavuv/receptions/tests/support_jeux.h"
#include "vavuv/shell/main_actions.h"

using qor::bench::Secondes;
using namespace regies_test;
using namespace qor::vavuv::receptions;

int main() {
    setCurrentProgram(qor::vavuv::Program());
    QTemporaryDir temp, dossier;
    // Qt takes its temporary directory from this variable on Unix, so what is created there from
    // now on goes into `temp` and disappears with it. The two directories above already exist and
    // are not affected.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    ViderRegies();
    CreerRegie();
    // `INSERT IGNORE` leaves an existing row as it is, so SEPA may not be 'O'. That is why the
    // set's value is read back from the table below.
    Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, SEPA) VALUES (1, 2018, 'O')");
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N' WHERE ETABLISSEMENT_ID = '%1'").arg(kEtab));
    // Emptied so that the number of agencies printed at the end counts those of the reception
    // alone.
    Sql("DELETE FROM AGENCES_BANCAIRES");
    Sql("DELETE FROM VILLES_BANCAIRES");
    Jeu j;
    j.sepa = Texte("SELECT SEPA FROM CONSTANTES").left(1);
    // The lists are emptied so that the set holds exactly what the loops add, whatever `Jeu`
    // starts with.
    j.moyens.clear();
    j.recettes.clear();
    j.depenses.clear();
    j.agences.clear();
    // A hundred means, a hundred receipt natures and a hundred expense natures make the 300 of the
    // TIME name.
    for (int i = 1; i <= 100; ++i) {
        j.moyens.push_back({QStringLiteral("M%1").arg(i), QStringLiteral("Moyen %1").arg(i), QStringLiteral("531"), {}, {}, {}});
        j.recettes.push_back({QStringLiteral("R%1").arg(i), QStringLiteral("Recette %1").arg(i), QStringLiteral("0"), {}});
        j.depenses.push_back({QStringLiteral("D%1").arg(i), QStringLiteral("Dépense %1").arg(i), QStringLiteral("50"),
                              QStringLiteral("6068")});
    }
    // Codes 10001 to 12000, all distinct; the second value goes round 1 to 4 (2 for the first
    // agency, 1 for the fourth).
    for (int i = 1; i <= 2000; ++i) j.agences.push_back({QStringLiteral("%1").arg(10000 + i), 1 + i % 4});
    Zipper(j, dossier.path(), NomZip(7));
    Poste poste;

    {
        QElapsedTimer t;
        t.start();
        TdmRegies regies(*poste.dm, Contexte());
        TVavuv r;
        regies.Charger(kRegie, r);
        // The menu rule runs on what is read here: only these two fields of the state are filled,
        // the others keep their defaults.
        const TypeHabilitation type = regies.selectTypeHabilVavuv(kRegie);
        qor::vavuv::EtatMenus e;
        e.habilitationRecue = type.recue;
        e.typeHabilitation = type.type;
        const qor::MenuState s = qor::vavuv::MettreAJourMenus(e);
        std::printf("TIME vavuv-start-menus %.3f (%zu actions)\n", Secondes(t), s.actions.size());
    }
    {
        QElapsedTimer t;
        t.start();
        TdmAssistReceptHR dm(*poste.dm, Contexte(), Regie(), QString());
        // The set must pass this check before `Executer`; a refusal ends the run with an error
        // instead of a time.
        if (!dm.ControlerPage0(dossier.path(), {})) return 1;
        dm.Executer();
        std::printf("TIME vavuv-reception-300-2000 %.3f (%lld means, %lld agencies)\n", Secondes(t),
                    Entier(QStringLiteral("SELECT COUNT(*) FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = %1").arg(kRegie)),
                    Entier("SELECT COUNT(*) FROM AGENCES_BANCAIRES"));
    }
    {
        qor::vavuv::posting::TdmRegiesMod dm(*poste.dm, Contexte(), Regie());
        QElapsedTimer t;
        t.start();
        // Opened once around the loop: the 5 000 operations, of two postings each, share one
        // transaction, and its commit is part of the time.
        TransactionGuard g(*poste.dm);
        for (int i = 0; i < 5000; ++i) {
            const auto op = dm.CreerOperation(10, 100, 0);
            dm.MouvementerCompte(Compte(531), qor::vavuv::posting::kMoyenRecette, Currency::fromUnits(1), op);
            dm.MouvementerCompte(Compte(700), qor::vavuv::posting::kNatureRecette, Currency::fromUnits(1), op);
        }
        g.Commit();
        std::printf("TIME vavuv-postings-10000 %.3f (cash %s)\n", Secondes(t), qPrintable(dm.GetSoldeCaisse().toString(2)));
    }
    // Takes the generated agencies and the cash office out of the base again.
    Sql("DELETE FROM AGENCES_BANCAIRES");
    Sql("DELETE FROM VILLES_BANCAIRES");
    ViderRegies();
    return 0;
}
