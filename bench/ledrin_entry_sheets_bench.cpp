// The entry sheet of a large cash office: one journal of 1 000 receipts and 3 000 lines (a third on
// receivables, the rest on 20 accounts of their own), read, laid out and written to PDF, then
// posted and committed. Run through scripts/bench.
//   Prints TIME entry-sheet-3000-read <s>, TIME entry-sheet-3000-pdf <s>, TIME entry-sheet-3000-post <s>,
//   and checks that every line is attached and that the distribution entry balances.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "receipts_support.h"
#include "framework/transaction_guard.h"
#include "ledrin/receipts/posting/entry_sheet_report.h"
#include "ledrin/receipts/posting/entry_sheets.h"
#include "platform/report/report_output.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receipts_test;

namespace {

// Both constants are bound into the seeding SQL and the final check compares the attached lines
// with their product, so either can change and the check still follows. The 3000 in the TIME
// labels is plain text and does not follow.
constexpr int kRecus = 1000;
constexpr int kLignesParRecu = 3;

}  // namespace

// Seeds one journal, then takes the sheet through flag, read, PDF, posting and commit on the
// fixture's data module. The timer is restarted between stages, so seeding and taking the flag
// stay out of the figures. A refused flag or a failed opening ends the run with exit code 1.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    bench::PosteEncaissements poste;
    // The balance query at the end has no filter on establishment or journal, so entries left from
    // earlier would be counted with those posted here. Lines are deleted ahead of the entries they
    // refer to.
    for (const char* s : {"DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES", "DELETE FROM FICHES_ENCAISSEMENTS",
                          "DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV", "DELETE FROM W_FLAGS"})
        Sql(QString::fromLatin1(s));
    // The recursion yields 21 rows, 0 to 20. Row 0 is account 4718 in class 4, used below as the
    // follow-up account; row 7 becomes id 992007, number 70607, class 7.
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) "
                       "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
                       "SELECT 992000 + I, '0750002B', IF(I = 0, '4718', CONCAT('706', LPAD(I, 2, '0'))), 'Compte', "
                       "IF(I = 0, '4', '7') FROM N"));
    Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (992001, 'DURAND')"));
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                       "REGISSEUR_ID, TRANSFERE) VALUES (992001, '0750002B', 'RR', 992001, 'O')"));
    // Ties the authorisation to its two accounts; 992000 is the 4718 account created above, so
    // that insert has to come first.
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
                       "COMPTE_SUIVI_ID) VALUES (992001, %1, 992000)")
            .arg(kLiaison));
    Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, "
                       "TOTAL_JOURNAL) VALUES (992001, 992001, 1, 0)"));
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, MONTANT, "
                       "TIREUR, ETAT, DATE_SAISIE) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 8000000 + I, 992001, 2, I, 0, CONCAT('TIREUR ', I), 'A', '2018-06-10' FROM N")
            .arg(kRecus));
    // Receivables take the same ids as the receipts, 8000001 to 8001000, which lets the line
    // insert derive both from one expression.
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, EXERCICE) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 8000000 + I, CONCAT('18CB2', LPAD(I, 8, '0')), '2', '0750002B', 0, 2018 FROM N")
            .arg(kRecus));
    // The version reuses the receivable's id, and the WHERE keeps to the rows just inserted. The
    // total of 100 stays above the largest line amount, 1 + 36 = 37, so no line exceeds its
    // receivable.
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE) "
                       "SELECT CREANCE_ID, CREANCE_ID, %1, 100, CONCAT('REF ', CREANCE_ID) FROM CREANCES "
                       "WHERE CREANCE_ID > 8000000")
            .arg(kCreances));
    // Line 1 of each receipt on its receivable, lines 2 and 3 on one of the 20 product accounts.
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, CREANCE_ID, "
                       "COMPTE_CG_ID, MONTANT, REFERENCE, ETAT) "
                       "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1 - 1) "
                       "SELECT 8000000 + I, 8000001 + I DIV %2, IF(I MOD %2 = 0, 8000001 + I DIV %2, NULL), "
                       "IF(I MOD %2 = 0, NULL, 992001 + I MOD 20), 1 + I MOD 37, 'REF', 'A' FROM N")
            .arg(kRecus * kLignesParRecu)
            .arg(kLignesParRecu));
    qor::bench::PurgerJournalPreparation(Connexion());

    ledrin::posting::TdmVisuEncFichesEcritures dm(*poste.dm, College());
    dm.Etablissement = QString::fromLatin1(kCollege);
    dm.NomRegisseur = QStringLiteral("DURAND");
    // The flag is held from before the read until after the commit, and is released below.
    if (!dm.PoserFlagGenAuto()) return 1;
    QElapsedTimer t;
    t.start();
    if (!dm.OuvrirEdition()) return 1;
    std::printf("TIME entry-sheet-3000-read %.3f (%zu lines)\n", Secondes(t), dm.LignesImpression().size());
    t.restart();
    // Opened on the same data module that dm works with, so the posting falls inside this
    // transaction. It starts after the timer restart, which puts its opening in the PDF figure.
    qor::TransactionGuard trans(*poste.dm);
    ledrin::posting::DonneesFicheEcritures d;
    d.entete = TEntetePage::Lire(poste.dm->MyConnection(), QString::fromLatin1(kCollege));
    // Replaces whatever working date the header was read with by the one of the session.
    d.entete.dateTravail = College().dateTravail;
    d.lignes = dm.LignesImpression();
    d.numeroJournal = dm.NumeroJournalImpression();
    d.regie = dm.EnTete(dm.Etablissement, dm.NomRegisseur);
    auto etat = ledrin::posting::CreerEtatFicheEcritures(d);
    QTemporaryDir dossier;
    report::writePdf(*etat->render(), dossier.path() + QStringLiteral("/fe.pdf"));
    std::printf("TIME entry-sheet-3000-pdf %.3f\n", Secondes(t));
    t.restart();
    // The commit comes before the timer is read, so the posting figure includes making the entries
    // durable.
    dm.Poster();
    trans.Commit();
    std::printf("TIME entry-sheet-3000-post %.3f (%zu entries)\n", Secondes(t), dm.EcrituresEcrites().size());
    dm.libereFlagGenAuto();
    const long long attachees = Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NOT NULL"));
    // COALESCE matters for an entry with one side entirely NULL: SUM would give NULL, the
    // comparison would be neither true nor false, and HAVING would drop the very entry being
    // looked for.
    const long long ecart = Entier(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT ECRITURE_ID FROM LIGNES_ECRITURES GROUP BY ECRITURE_ID "
        "HAVING SUM(COALESCE(DEBIT, 0)) <> SUM(COALESCE(CREDIT, 0))) S"));
    std::printf("%lld lines attached, %lld unbalanced entries\n", attachees, ecart);
    return attachees == kRecus * kLignesParRecu && ecart == 0 ? 0 : 1;
}
