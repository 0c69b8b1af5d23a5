// The annex statements over 100 000 posted lines of one establishment on one liaison account
// (10 000 accounting receipts of ten lines, dated over the year): the waiting grid of the account,
// the documents' waiting grid, then a first-quarter statement read, marked by its ids and written to
// PDF in its one transaction. Run through scripts/bench.
//   Prints TIME annex-grid-100000 <s>, TIME annex-documents-grid-100000 <s>,
//   TIME annex-statement-quarter <s>, and checks that the quarter's lines, and only they, are marked.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "receipts_support.h"
#include "ledrin/receipts/annex/annex_statements.h"
#include "platform/report/report.h"

using namespace qor;
using qor::bench::Secondes;
using namespace receipts_test;

namespace {

constexpr int kRecus = 10000;
constexpr int kLignesParRecu = 10;

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    bench::PosteEncaissements poste;
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, TIREUR, "
                       "DATE_SAISIE, DATE_VALIDATION) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 8000000 + I, I, 2, %2, CONCAT('TIREUR ', I), '2018-01-01' + INTERVAL (I MOD 360) DAY, "
                       "'2018-12-31' FROM N")
            .arg(kRecus)
            .arg(kBanque));
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, COMPTE_CG_ID, MONTANT, "
                       "REFERENCE, FICHE_ETAB_ID) WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                       "SELECT 9000000 + I, 8000001 + I DIV %2, %3, 1 + I MOD 97, CONCAT('REF ', I), '1' FROM N")
            .arg(kRecus * kLignesParRecu - 1)
            .arg(kLignesParRecu)
            .arg(kLiaison));
    qor::bench::PurgerJournalPreparation(Connexion());

    ledrin::annex::TdmEtatsAnnexesAttente attente(*poste.dm, College());
    QElapsedTimer t;
    t.start();
    const auto grille = attente.DefinirRequeteGrilleVisu(QString::fromLatin1(kCollege), kLiaison);
    std::printf("TIME annex-grid-100000 %.3f (%zu lines)\n", Secondes(t), grille.size());

    ledrin::annex::TdmEtatsAnnexesDocs docs(*poste.dm, College());
    t.restart();
    Currency total;
    const auto lignes = docs.DefinirRequeteGrilleVisu(2, QString::fromLatin1(kCollege), total, true);
    std::printf("TIME annex-documents-grid-100000 %.3f (%zu lines)\n", Secondes(t), lignes.size());

    ledrin::annex::DemandeEtatAnnexe d;
    d.etablissementId = QString::fromLatin1(kCollege);
    d.titreColonne = QStringLiteral("Observations");
    d.debut = QDate(2018, 1, 1);
    d.fin = QDate(2018, 3, 31);
    d.compteId = kLiaison;
    d.compteTexte = QStringLiteral("4632 - Liaison");
    QTemporaryDir dossier;
    t.restart();
    const auto r = docs.EditerEtatAnnexe(d, [&](report::Report& etat) { etat.printToPdf(dossier.path() + QStringLiteral("/etat.pdf")); });
    const long long marquees = Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE EDITION_ETAT_ANNEXE = 'O'"));
    std::printf("TIME annex-statement-quarter %.3f (%lld lines marked)\n", Secondes(t), marquees);
    const long long attendues = Entier(QStringLiteral(
        "SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_COMPTABLES R ON "
        "R.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID WHERE R.DATE_SAISIE <= '2018-03-31'"));
    Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
    Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
    const bool ok = r == ledrin::annex::ResultatEdition::Imprime && marquees == attendues &&
                    grille.size() == static_cast<std::size_t>(kRecus * kLignesParRecu);
    return ok ? 0 : 1;
}
