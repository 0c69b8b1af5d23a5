// Validation and settlement at a large agency's scale: 5 000 mandates of 500 suppliers in 10
// establishments received, then validated step by step as the wizard does (bank snapshot, list of
// modifications, certificates and statements to PDF, entries, commit), then settled on the agency's
// deposit account in one run (number drawn, 5 000 payments stamped, the slip of other payments to
// PDF, the 240-character bank file written and named after the commit). Run through scripts/bench.
//   Prints TIME payments-validation-wizard-5e3 <s> and TIME settlement-5e3 <s>, and checks what they
//   stored (5 000 payments validated and settled, one settlement, a bank file of 2 + n records).
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "ledrin/payments/payment_reception.h"
#include "ledrin/settlement/payment_validation.h"
#include "ledrin/settlement/settlement_reports.h"
#include "ledrin/settlement/settlements.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

using namespace qor;
using qor::bench::Secondes;

// Takes mandates through reception, validation and settlement, each step working on the rows left
// by the one before. Reception is part of the preparation and is not timed; validation and
// settlement share one timer, restarted between them. Both print through the same callback, so the
// cost of the PDF files is inside each measure. The final check compares the stored rows and the
// size of the bank file with what the fixture implies.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // Statements run in order, since later ones select from the tables filled earlier. Ids are
    // built from ETAB_ID so that they never collide: establishment 3 has accounts 700031 (4011)
    // and 700032 (5151), suppliers 900301 to 900350 and mandates 803001 to 803500. Mandate m goes
    // to supplier 1 + m MOD 50, so m = 49 gives F00050 and m = 50 gives F00001. Where m is a
    // multiple of 7, the mandate's FGRIB differs from the one in the supplier's record.
    const char* const preparation[] = {
        "DELETE FROM CONSTANTES",
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE, NB_DECIMALES, SEPA, CODE_METROPOLE) "
        "VALUES (1, 'E', 2024, 2, 'N', 'M')",
        "INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001A')",
        "INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE, RIB, GUICHET_BDF, REMETTANT_BDF) VALUES "
        "(1, '0750001A', 'TRESOR', '30004 00001 00000000001 12', '75000', '123456')",
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE, "
        "COMPTE_DEPOT_ID) SELECT CONCAT('07500', LPAD(seq, 2, '0'), 'A'), seq, '0750001A', CONCAT('ETABLISSEMENT ', seq), "
        "'O', 1, 1 FROM seq_1_to_10",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE) "
        "SELECT 700000 + e.ETAB_ID * 10 + IF(r.NUMERO = '4011', 1, 2), e.ETABLISSEMENT_ID, r.COMPTE_REFERENCE_ID, "
        "r.NUMERO, r.LIBELLE, LEFT(r.NUMERO, 1) FROM ETABLISSEMENTS e JOIN COMPTES_REFERENCES_PLAN r ON r.NUMERO IN "
        "('4011', '5151')",
        "INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, f.F FROM "
        "COMPTES_REFERENCES_PLAN JOIN (SELECT 'PMTD' AS F UNION ALL SELECT 'PMECR') f WHERE NUMERO = '5151'",
        "INSERT IGNORE INTO CALENDRIER_BDF (DATE_BDF, STATUT) VALUES ('2024-03-18', 'O')",
        // 50 suppliers per establishment, one in ten paid by postal transfer (the slip of other payments).
        "INSERT INTO FOURNISSEURS_RECEPTIONNES (FOURNISSEUR_RECEPTIONNE_ID, ETSNUM, FGNUM, FGRSOC, FGRIB, FGDOMI, SEPA, "
        "MODPAI) SELECT 900000 + e.ETAB_ID * 100 + s.seq, e.ETABLISSEMENT_ID, CONCAT('F', LPAD(s.seq, 5, '0')), "
        "CONCAT('FOURNISSEUR ', s.seq), '30004000010000000000112', 'BNP', 'N', IF(s.seq MOD 10 = 0, 2, 1) FROM "
        "ETABLISSEMENTS e JOIN seq_1_to_50 s",
        "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, FGNUM, FGRSOC, FGRIB, "
        "FGDOMI, ECRCOD, TRREF, FGHFAC, BORD, NORD, PAIEMENT_A_DIFFERER, DATE_VALIDATION, ETAT_ECRITURE, "
        "COMPTE_LIAISON_ID, COMPTE_PAIEMENT_ID) SELECT 800000 + e.ETAB_ID * 1000 + m.seq, e.ETABLISSEMENT_ID, "
        "10 + m.seq, CONCAT('MANDAT ', m.seq), CONCAT('F', LPAD(1 + m.seq MOD 50, 5, '0')), CONCAT('FOURNISSEUR ', "
        "1 + m.seq MOD 50), IF(m.seq MOD 7 = 0, '99999000010000000000112', '30004000010000000000112'), 'BNP', 'MD', "
        "CONCAT('FACTURE ', m.seq), 100, 1 + m.seq MOD 10, m.seq, 'N', '2024-03-10', 'OK', 700000 + e.ETAB_ID * 10 + 1, "
        "700000 + e.ETAB_ID * 10 + 2 FROM ETABLISSEMENTS e JOIN seq_1_to_500 m",
        "ANALYZE TABLE COMPTES_CG, FOURNISSEURS_RECEPTIONNES, OPERATIONS_BUDGETAIRES",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionAgence session(tdb);
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    // Same value as CODE_METROPOLE in the CONSTANTES row inserted above.
    s.codeMetropole = QLatin1Char('M');
    const QStringList etablissements = bench::EtablissementsDeLaBase(dm.MyConnection());
    ledrin::payments::TdmAssistRecepPaiements reception(dm, s, etablissements);
    std::vector<ledrin::payments::TLigneRegroupement> grille;
    // The preparation inserts no payment lines itself: those validated and settled below come from
    // this reception.
    reception.Executer(etablissements, grille);
    // Statistics can only be refreshed now that reception has filled these tables; otherwise the
    // timed queries would be planned on figures from before the load.
    admin->Execute(QStringLiteral("ANALYZE TABLE LIGNES_PAIEMENTS, PAIEMENTS, PAIEMENTS_ORDO"));
    bench::PurgerJournalPreparation(*admin);

    QTemporaryDir pdf, dossier;
    int documents = 0;
    // Captures the folder and the counter by reference, so both must outlive every call. The
    // counter gives each document its own name (1.pdf, 2.pdf and so on), so none overwrites
    // another.
    const ledrin::settlement::TApercuValidation apercu = [&](report::Report& r) {
        r.printToPdf(QDir(pdf.path()).filePath(QStringLiteral("%1.pdf").arg(++documents)));
    };
    TEntetePage entete;
    entete.exercice = 2024;
    entete.dateTravail = s.dateTravail;

    // The validation as the wizard runs it.
    ledrin::settlement::TdmValidationPaiements validation(dm, s, etablissements);
    QElapsedTimer t;
    t.start();
    // The flag is taken before the validation starts and released after it ends, both inside the
    // measure. A refusal does not stop the run here; it makes the final check fail.
    const bool flag = validation.poserFlagGenAuto();
    validation.DebuterValidation();
    validation.ImprimerListeModifications(QDateTime(), entete, apercu);
    const auto certificats = validation.ImprimerEtatCertificat(QDateTime(), entete, apercu);
    validation.ImprimerEtatDecompte(QDateTime(), entete, apercu);
    validation.TerminerValidation();
    validation.libereFlagGenAuto();
    const double dureeValidation = Secondes(t);

    // The settlement of the agency's deposit account.
    ledrin::settlement::TdmReglement reglement(dm, s);
    // Restarted after the settlement object is built, so its construction counts in neither
    // measure.
    t.restart();
    ledrin::settlement::TDemandeReglement d;
    d.compteDepot = 1;
    d.mode = ledrin::settlement::TModeReglement::Bdf;
    // Must come first: the selection of other payments below needs the id of the settlement opened
    // here.
    reglement.DebuterReglement(d);
    const auto autres = reglement.SelectAutresPaiements(1, reglement.ReglementCourant().id, true);
    auto slip = ledrin::settlement::CreerBordereauAutresPaiements(autres, entete, QStringLiteral("AGENCE"));
    apercu(*slip);
    // 2024-03-18 is the day the preparation enters in CALENDRIER_BDF with status 'O'. The bank
    // file goes to its own temporary folder, apart from the PDF files.
    const auto issue = reglement.TerminerReglement(QDate(2024, 3, 18), dossier.path());
    const double dureeReglement = Secondes(t);

    // Neither count filters on establishment or settlement, so the expected 5000 holds only while
    // the table contains nothing but this bench's lines.
    const auto valides = db::ScalarInteger(dm.MyConnection(),
                                           QStringLiteral("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL"));
    const auto regles = db::ScalarInteger(dm.MyConnection(),
                                          QStringLiteral("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL"));
    // With no file name the size is 0, which cannot match the size expected below.
    const qint64 taille = issue.fichier.isEmpty() ? 0 : QFileInfo(issue.fichier).size();
    std::printf("flag %d, certificates %d, lines validated %lld, settled %lld, other payments %zu, bank file %lld "
                "bytes, documents %d\n",
                flag ? 1 : 0, static_cast<int>(certificats), static_cast<long long>(valides),
                static_cast<long long>(regles), autres.size(), static_cast<long long>(taille), documents);
    std::printf("TIME payments-validation-wizard-5e3 %.3f\n", dureeValidation);
    std::printf("TIME settlement-5e3 %.3f\n", dureeReglement);
    // The file has 240 characters a record: two records besides the payments, and one for each
    // payment not on the slip of other payments. With 500 payments on that slip, it would be 240 x
    // 4502 = 1080480 bytes. The slip must not be empty, or that path would go unmeasured.
    return flag && valides == 5000 && regles == 5000 && !autres.empty() &&
                   taille == static_cast<qint64>(240 * (2 + 5000 - autres.size()))
               ? 0
               : 1;
}
