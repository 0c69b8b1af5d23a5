// The supply orders' documents: the edition of 500 entered orders (three article lines each, 100 order
// forms of five orders and 500 supply sheets of two copies) laid out and written to PDF inside the
// edition's transaction, the orders put back entered between runs; and the validation of
// 2 000 edited orders into commitments (with their budget lines) in one transaction, the orders put
// back edited between runs. Best of three of each, run through scripts/bench (QT_QPA_PLATFORM=offscreen).
//   Prints TIME supply-edition-500-pdf and TIME supply-validation-2000, and
//   RATIO supply-edition-500-pdf <edition s> <the same documents' PDF alone s> <ratio> (what the
//   numbering, grouping and reads add to the prints) and
//   RATIO supply-validation-2000 <validation s> <the same rows written by plain set-based statements s> <ratio>
//   (run alternately, best of three each, both checked to leave the same rows).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/report_heading.h"
#include "pilvo/supply_orders/order_documents.h"
#include "pilvo/supply_orders/supply_reports.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using qor::bench::Meilleur;

namespace {

// The edition's 500 orders entered again, their numbers and forms forgotten unless `tout` is false.
void remettreSaisis(db::Connection& c, bool tout) {
    c.Execute(QStringLiteral("UPDATE APPROVISIONNEMENTS SET CONFIRME = NULL, DATE_EDITION = NULL") +
              (tout ? QStringLiteral(", NUMERO = NULL, REGROUP_ID = NULL") : QString()) +
              QStringLiteral(" WHERE APPROVISIONNEMENT_ID <= 500"));
}

void remettreEdites(db::Connection& c) {
    c.Execute("DELETE FROM ENGAGEMENT_IMPUTE");
    c.Execute("DELETE FROM ENGAGEMENTS");
    c.Execute("UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = 0");
    c.Execute("UPDATE APPROVISIONNEMENTS SET CONFIRME = 'N', DATE_EDITION = '2024-03-01' WHERE APPROVISIONNEMENT_ID > 10000");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE, "
                   "EPCP, SIRET, TELEPHONE) VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1, 'N', '19750001200018', "
                   "'01 44 32 06 00')");
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                   "ORDRE) SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'D' FROM seq_1_to_10");
    admin->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', 'PEDA', 'P')");
    admin->Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', '0LAB', 'L')");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, BUDGETISE) "
                   "SELECT seq, seq, 1, 1, 100000000 FROM seq_1_to_10");
    admin->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, ADRESSE1, CODE_POSTAL, VILLE, RIB, "
                   "DOMICILIATION) SELECT seq, LPAD(seq, 6, '0'), CONCAT('FOURNISSEUR ', seq), '1 rue des Ecoles', '75005', "
                   "'PARIS', '30004005500001234567890', 'BNP PARIS' FROM seq_1_to_100");
    admin->Execute("INSERT INTO SIGNATAIRES (SIGNATAIRE_ID, NOM, GRADE) VALUES (1, 'MARTIN', 'Proviseur')");
    // Series 1 to 10 for the edition (two copies of the supply sheet), 11 to 30 for the validation.
    admin->Execute("INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, ENGAGEMENT, CODE, LIBELLE, NB_EXEMPLAIRES, DATE_LIVRAISON, "
                   "SIGNATAIRE1_ID) SELECT seq, '0750001A', 'O', CONCAT('E', seq), CONCAT('Série ', seq), 2, 'N', 1 "
                   "FROM seq_1_to_10");
    admin->Execute("INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, ENGAGEMENT, CODE, LIBELLE, NB_EXEMPLAIRES, SIGNATAIRE1_ID) "
                   "SELECT seq, '0750001A', 'O', CONCAT('V', seq), CONCAT('Série ', seq), 1, 1 FROM seq_11_to_30");
    // Entered order n (1 to 500): series 1 + n mod 10, supplier 1 + (n div 10) mod 10 (five orders a form).
    admin->Execute("INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, REFERENCE, FOURNISSEUR_ID) "
                   "SELECT seq, 1 + seq MOD 10, 'N', CONCAT('Commande ', seq), 1 + (seq DIV 10) MOD 10 FROM seq_1_to_500");
    // Edited order 10 000 + n (1 to 2 000): series 11 + n mod 20, its number n div 20 + 1.
    admin->Execute("INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, NUMERO, CONFIRME, DATE_EDITION, "
                   "REFERENCE, FOURNISSEUR_ID) SELECT 10000 + seq, 11 + seq MOD 20, 'N', seq DIV 20 + 1, 'N', '2024-03-01', "
                   "CONCAT('Commande ', seq), 1 + seq MOD 100 FROM seq_1_to_2000");
    admin->Execute("INSERT INTO APPROVISIONNEMENTS_ARTICLES (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, LIBELLE, "
                   "QUANTITE, PRIX_UNITAIRE, PRIX_UNITAIRE_REMISE, TAUX_TVA, MONTANT_HT, MONTANT_TVA, MONTANT) "
                   "SELECT seq, 1 + (seq - 1) DIV 3, CONCAT('Article ', seq), 1 + seq MOD 4, 10, 10, 20, 10 * (1 + seq MOD 4), "
                   "2 * (1 + seq MOD 4), 12 * (1 + seq MOD 4) FROM seq_1_to_1500");
    admin->Execute("INSERT INTO APPROV_IMPUTATIONS (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT) "
                   "SELECT seq, seq, 1 + seq MOD 10, 36 FROM seq_1_to_500");
    admin->Execute("INSERT INTO APPROV_IMPUTATIONS (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT) "
                   "SELECT 10000 + seq, 10000 + seq, 1 + seq MOD 10, 36 FROM seq_1_to_2000");
    admin->Execute("ANALYZE TABLE APPROVISIONNEMENTS, APPROVISIONNEMENTS_ARTICLES, APPROV_IMPUTATIONS, SERIES");
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvoScriptee session(tdb);
    TdmDocAppros docs(session.dm, session.s);
    const TEntetePage entete = TEntetePage::Lire(session.dm.MyConnection(), session.s.etablissementId);
    QTemporaryDir dossier;
    int nbFactures = 1;
    const TCoordonneesEtablissement coordonnees = docs.LireCoordonnees(&nbFactures);

    // The edition: every document to PDF, then nothing kept, so that the next run edits the same orders.
    int formes = 0, fiches = 0;
    const auto imprimerBons = [&](db::Dataset& bons, const std::map<long long, QString>& references) {
        TOptionsBonCommande o;
        o.references = references;
        o.etablissement = coordonnees;
        o.nbFactures = nbFactures;
        auto r = CreerBonCommande(bons, entete, o);
        const auto d = r->render();
        formes = d->pageCount();
        report::writePdf(*d, dossier.filePath(QStringLiteral("bons.pdf")));
        return true;
    };
    const auto imprimerFiches = [&](db::Dataset& lignes, const TFichesSerie& serie) {
        TOptionsBonCommande o;
        o.etablissement = coordonnees;
        o.imputations = serie.imputations;
        o.copie = 1;
        auto r = CreerFicheAppro(lignes, entete, o);
        const auto d = r->render();
        fiches += d->pageCount();
        report::writePdf(*d, dossier.filePath(QStringLiteral("fiche_%1_1.pdf").arg(serie.code)));
        std::unique_ptr<report::Report> suivant;
        if (const auto copies = CopiesFiche(lignes, entete, o, serie.exemplaires, suivant)) {
            fiches += copies->pageCount();
            report::writePdf(*copies, dossier.filePath(QStringLiteral("fiche_%1_2.pdf").arg(serie.code)));
        }
        return true;
    };
    // Each run edits the same 500 orders: put back entered before it.
    double tempsEdition = 1e9;
    TResultatEdition edition;
    for (int essai = 0; essai < 3; ++essai) {
        remettreSaisis(*admin, true);
        fiches = 0;
        QElapsedTimer t;
        t.start();
        edition = docs.EditerApprosSaisis({}, imprimerBons, [&](std::vector<TLotFiches>& lots) {
            for (TLotFiches& lot : lots) imprimerFiches(*lot.lignes, lot.serie);
            return true;
        });
        tempsEdition = std::min(tempsEdition, bench::Secondes(t));
        if (edition.issue != TResultatEdition::Issue::Editee || edition.editees != 500 || formes < 100 || fiches != 1000) {
            std::fprintf(stderr, "unexpected edition: issue %d, %d edited, %d form pages, %d sheet pages, %s\n",
                         static_cast<int>(edition.issue), edition.editees, formes, fiches,
                         edition.message.toUtf8().constData());
            return 1;
        }
    }
    // The anchor: the same documents from the same rows (numbered and grouped by the last run), alone.
    remettreSaisis(*admin, false);
    const double tempsPdf = Meilleur([&] {
        fiches = 0;
        auto bons = docs.OuvrirBonsCommande(QStringLiteral("EDITION"), {});
        std::map<long long, QString> references;
        imprimerBons(*bons, references);
        for (int serie = 1; serie <= 10; ++serie) {
            auto lignes = docs.OuvrirFiches(QStringLiteral("EDITION"), {}, serie);
            TFichesSerie f;
            f.code = QStringLiteral("E%1").arg(serie);
            f.exemplaires = 2;
            f.imputations = docs.LireImputations(*lignes);
            imprimerFiches(*lignes, f);
        }
    });
    remettreSaisis(*admin, true);

    // The validation: 2 000 edited orders into commitments, committed, and its anchor: the same
    // commitments (identifiers from the same generator), budget lines and orders' state written by
    // plain set-based statements in one plain transaction. Alternately, the orders put back edited
    // before each; both must leave the same rows.
    db::Connection& c = session.dm.MyConnection();
    const auto ensemble = [&] {
        QElapsedTimer t;
        t.start();
        c.Execute("START TRANSACTION");
        c.Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, MARCHE, "
                  "ETABLISSEMENT_ID, APPROVISIONNEMENT_ID, LIQUIDATION_TOTALE) SELECT GEN_ID(), "
                  "CONCAT(TRIM(S.CODE), '-', TRIM(A.NUMERO)), A.DATE_EDITION, A.REFERENCE, A.FOURNISSEUR_ID, "
                  "IF(UPPER(A.MARCHE) = 'O', 'O', 'N'), S.ETABLISSEMENT_ID, A.APPROVISIONNEMENT_ID, 'N' "
                  "FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID WHERE S.ETABLISSEMENT_ID = '0750001A' "
                  "AND A.CONFIRME = 'N' AND A.DATE_EDITION IS NOT NULL AND UPPER(S.ENGAGEMENT) = 'O' "
                  "AND UPPER(A.ANTICIPE) IN ('N', 'R') ORDER BY S.CODE, A.NUMERO, A.APPROVISIONNEMENT_ID");
        c.Execute("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                  "SELECT E.ENGAGEMENT_ID, I.IMPUTATION_ID, ROUND(I.MONTANT, 2), ROUND(I.MONTANT, 2) FROM ENGAGEMENTS E "
                  "JOIN APPROV_IMPUTATIONS I ON I.APPROVISIONNEMENT_ID = E.APPROVISIONNEMENT_ID "
                  "WHERE E.ETABLISSEMENT_ID = '0750001A' AND E.APPROVISIONNEMENT_ID IS NOT NULL "
                  "ORDER BY E.ENGAGEMENT_ID, I.APPRO_IMPUTATION_ID");
        c.Execute("UPDATE APPROVISIONNEMENTS SET CONFIRME = 'O', DATE_EDITION = '2024-03-15' WHERE CONFIRME = 'N' "
                  "AND DATE_EDITION IS NOT NULL AND UPPER(ANTICIPE) IN ('N', 'R') "
                  "AND SERIE_ID IN (SELECT SERIE_ID FROM SERIES WHERE ETABLISSEMENT_ID = '0750001A')");
        c.Execute("COMMIT");
        return bench::Secondes(t);
    };
    // What a validation left, the commitments named by their orders.
    admin->Execute("SET SESSION group_concat_max_len = 100000000");
    const auto empreinte = [&] {
        QString r;
        for (const char* sql : {
                 "SELECT GROUP_CONCAT(CONCAT_WS(',', APPROVISIONNEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, "
                 "MARCHE, ETABLISSEMENT_ID, LIQUIDATION_TOTALE) ORDER BY APPROVISIONNEMENT_ID SEPARATOR ';') FROM ENGAGEMENTS",
                 "SELECT GROUP_CONCAT(CONCAT_WS(',', E.APPROVISIONNEMENT_ID, EI.IMPUTATION_ID, EI.MONTANT, EI.MONTANT_DISPONIBLE) "
                 "ORDER BY E.APPROVISIONNEMENT_ID, EI.IMPUTATION_ID SEPARATOR ';') FROM ENGAGEMENT_IMPUTE EI "
                 "JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = EI.ENGAGEMENT_ID",
                 "SELECT GROUP_CONCAT(CONCAT_WS(',', IMPUTATION_ID, ENGAGEMENTS_EN_COURS) ORDER BY IMPUTATION_ID SEPARATOR ';') "
                 "FROM IMPUTATIONS",
                 "SELECT GROUP_CONCAT(CONCAT_WS(',', FOURNISSEUR_ID, ENGAGE_EN_COURS, ENGAGE_EXERCICE) ORDER BY FOURNISSEUR_ID "
                 "SEPARATOR ';') FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE ETABLISSEMENT_ID = '0750001A'",
                 "SELECT GROUP_CONCAT(CONCAT_WS(',', APPROVISIONNEMENT_ID, CONFIRME, DATE_EDITION) ORDER BY APPROVISIONNEMENT_ID "
                 "SEPARATOR ';') FROM APPROVISIONNEMENTS",
             })
            r += db::ScalarString(*admin, QString::fromLatin1(sql)) + QLatin1Char('\n');
        return r;
    };
    double tempsValidation = 1e9, tempsEnsemble = 1e9;
    TResultatValidation validation;
    for (int essai = 0; essai < 3; ++essai) {
        remettreEdites(*admin);
        QElapsedTimer t;
        t.start();
        validation = docs.ValiderApprosEdites();
        tempsValidation = std::min(tempsValidation, bench::Secondes(t));
        if (validation.issue != TResultatValidation::Issue::Validee || validation.engagements != 2000) {
            std::fprintf(stderr, "unexpected validation: issue %d, %d commitments, %s\n", static_cast<int>(validation.issue),
                         validation.engagements, validation.message.toUtf8().constData());
            return 1;
        }
        const QString programme = empreinte();
        remettreEdites(*admin);
        tempsEnsemble = std::min(tempsEnsemble, ensemble());
        if (empreinte() != programme) {
            std::fprintf(stderr, "the anchor did not write the validation's rows\n");
            return 1;
        }
    }
    std::printf("TIME supply-edition-500-pdf %.4f\n", tempsEdition);
    std::printf("TIME supply-validation-2000 %.4f\n", tempsValidation);
    std::printf("RATIO supply-edition-500-pdf %.3f %.3f %.2f\n", tempsEdition, tempsPdf, tempsEdition / tempsPdf);
    std::printf("RATIO supply-validation-2000 %.3f %.3f %.2f\n", tempsValidation, tempsEnsemble,
                tempsValidation / tempsEnsemble);
    return 0;
}
