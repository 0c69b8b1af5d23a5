// The reception of a reversal set of 10 000 provisional items against a supplier file of 20 000
// suppliers: 8 000 mandates (half of them of known suppliers, half of 2 000 new ones, each twice under
// one name) and 2 000 revenue orders on 10 services and accounts. Run through scripts/bench.
//   Prints TIME reversal-loading-1e4, TIME reversal-recording-1e4 and TIME reversal-ending-1e4 (the
//   suppliers created, the set flagged, the commit), and checks what was stored.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "framework/transfers.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using namespace qor::pilvo::reversals;
using qor::bench::Secondes;

// Writes a reversal set as two DBF tables, zips it with the application's own transfer code, then
// receives it and times the loading, the recording and the ending separately. The stages depend on
// each other: the archive is checked before it is loaded, loaded before it is recorded, and ended
// last. A refusal at the check or at the loading stops the run before any TIME line is printed.
// The stored rows are then counted against what the set was built to contain.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // Service codes S1 to S10 and account numbers 606n and 706n are the keys that the items below
    // use, so both sides must change together. Each of the ten services exists twice, for use D
    // under identifiers 1 to 10 and for use R under 21 to 30, because the set mixes mandates and
    // revenue orders. The duplicate-key clauses cover reference accounts that may already be in
    // the database and force their use to the expected one.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "SELECT seq, '0750001A', CONCAT('S', seq), CONCAT('Service ', seq), 'G', seq FROM seq_1_to_10",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "VALUES (11, '0750001A', 'ALO', 'Autres', 'A', 11)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT seq, seq, 'D' FROM seq_1_to_10",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) SELECT 20 + seq, seq, 'R' FROM seq_1_to_10",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', 'OP-N-1', 'N-1')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (1, '0750001A', '0CAP-', 'C'), "
        "(2, '0750001A', '0PAR-', 'P')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) SELECT 606000 + seq, "
        "CONCAT('606', seq), 'Fournitures', 'D' FROM seq_1_to_10 ON DUPLICATE KEY UPDATE UTILISATION = 'D'",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) SELECT 706000 + seq, "
        "CONCAT('706', seq), 'Ventes', 'R' FROM seq_1_to_10 ON DUPLICATE KEY UPDATE UTILISATION = 'R'",
        "INSERT IGNORE INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE) VALUES (2, 'Virement', 1)",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN, VILLE) SELECT "
        "100000 + seq, CONCAT('F', LPAD(seq, 5, '0')), CONCAT('FOURNISSEUR ', seq), 2, CONCAT('FR76', LPAD(seq, 10, '0')), "
        "'PARIS' FROM seq_1_to_20000",
        "ANALYZE TABLE FOURNISSEURS, SERVICES, SERVICES_REFERENCES, COMPTES_REFERENCES",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    // Done after the last insertion and before the session opens, so that it applies to the
    // preparation alone.
    qor::bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvo session(tdb);
    // Three separate folders: the tables to send, the archive made from them, and the working
    // files of the reception. They are removed when main returns.
    QTemporaryDir source, transfert, travail;
    {
        // The set's header: a single record with the establishment, the year 2023 and the value 1.
        dbf::DbfTable t({{"ETSNUM", 'C', 8, 0}, {"EXERCICE", 'N', 4, 0}, {"TREXTOUR", 'N', 4, 0}}, dbf::DbfLevel::DBase4);
        const int r = t.AppendRecord();
        t.SetString(r, 0, QStringLiteral("0750001A"));
        t.SetInteger(r, 1, 2023);
        t.SetInteger(r, 2, 1);
        t.Save(QDir(source.path()).filePath(QStringLiteral("TREXTOUR.DBF")));
    }
    // The loop below addresses these columns by position from 0, for example 5 for FGRSOC, 15 for
    // FGIBAN and 21 for ECRCOD. Inserting or moving a column shifts the positions after it without
    // any compile error.
    dbf::DbfTable prev({{"ETSNUM", 'C', 8, 0},  {"SERVCODE", 'C', 6, 0}, {"NCMPTE", 'C', 10, 0}, {"EXNCMPTE", 'C', 10, 0},
                        {"MONTANT", 'N', 20, 4}, {"FGRSOC", 'C', 30, 0},  {"FGNUM", 'C', 5, 0},   {"FGADR1", 'C', 40, 0},
                        {"FGADR2", 'C', 40, 0}, {"FGCDP", 'C', 5, 0},    {"FGVIL", 'C', 30, 0},  {"FGDOMI", 'C', 30, 0},
                        {"FGRIB", 'C', 30, 0},  {"FGSEPA", 'C', 1, 0},   {"FGBIC", 'C', 11, 0},  {"FGIBAN", 'C', 34, 0},
                        {"MODPAI", 'N', 4, 0},  {"FGCONT", 'C', 30, 0},  {"FGTEL", 'C', 20, 0},  {"FGFAX", 'C', 20, 0},
                        {"FGLIB", 'C', 60, 0},  {"ECRCOD", 'C', 2, 0},   {"TRREF", 'C', 40, 0},  {"FANUM", 'C', 5, 0},
                        {"BORD", 'C', 4, 0},    {"NORD", 'C', 5, 0},     {"DEJA", 'L', 1, 0}},
                       dbf::DbfLevel::DBase4);
    for (int i = 0; i < 10000; ++i) {
        const int r = prev.AppendRecord();
        // Items 0 to 7999 are mandates and the remaining 2 000 are revenue orders; the account
        // prefix and the ECRCOD value both follow from this.
        const bool mandat = i < 8000;
        const int n = 1 + i % 10;
        prev.SetString(r, 0, QStringLiteral("0750001A"));
        prev.SetString(r, 1, QStringLiteral("S%1").arg(n));
        prev.SetString(r, 2, QStringLiteral("%1%2").arg(mandat ? QStringLiteral("606") : QStringLiteral("706")).arg(n));
        prev.SetCurrency(r, 4, Currency::parseDecimal(QStringLiteral("12.34")).value());
        // Half the mandates name a known supplier with its bank key; the other half 2 000 new ones, twice each.
        const int fournisseur = i < 4000 ? 1 + i * 5 : 30000 + (i - 4000) / 2;
        // Item 1 names supplier 6 and item 3999 supplier 19996, both within the 20 000 known.
        // Items 4000 and 4001 share the new name 30000, and so on up to 31999. The revenue orders
        // continue the same formula from 32000 to 32999, names that no mandate carries.
        prev.SetString(r, 5, QStringLiteral("FOURNISSEUR %1").arg(fournisseur));
        // Ten digits padded with zeros, as in the preparation: supplier 6 gives FR760000000006 on
        // both sides. A different width would stop the known suppliers from matching on this key.
        prev.SetString(r, 15, QStringLiteral("FR76%1").arg(fournisseur, 10, 10, QLatin1Char('0')));
        // The payment mode that the preparation makes sure exists.
        prev.SetInteger(r, 16, 2);
        prev.SetString(r, 21, mandat ? QStringLiteral("MD") : QStringLiteral("RC"));
        prev.SetString(r, 23, QString::number(i % 99999));
        // A hundred items to a slip, numbered 1 to 100, while the next column numbers the items
        // from 1 to 10000; both fit the declared widths of 4 and 5.
        prev.SetString(r, 24, QString::number(1 + i / 100));
        prev.SetString(r, 25, QString::number(1 + i));
        prev.SetBoolean(r, 26, false);
    }
    // Saved beside the header table, since the archive is made from that one folder.
    prev.Save(QDir(source.path()).filePath(QStringLiteral("TRPREV.DBF")));
    TdmTransferts transferts(session.dm, session.s);
    transferts.ZipTransfert(source.path(), transfert.path() + QStringLiteral("/"), FichiersExtourne(), 1,
                            QStringLiteral("0750001A"), TypeTransfertExtourne());
    // The folder was empty before the archive was written, so its first file is the archive;
    // taking the front requires that there is one.
    const QString zip = QDir(transfert.path()).filePath(QDir(transfert.path()).entryList(QDir::Files).front());

    // Taken before the reception, to obtain the suppliers created by difference.
    const long long avant = db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS"));
    session.s.exerciceCourant = true;
    TdmAssistRecepExtourne dm(session.dm, session.s);
    // The working folder is set before the check, which already receives the archive.
    dm.FixeCheminDBF(travail.path());
    // An empty text means accepted; otherwise it holds the reason. The check is outside the three
    // timings.
    const QString refus = dm.Controler(zip, {});
    if (!refus.isEmpty()) {
        std::printf("refused: %s\n", refus.toUtf8().constData());
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (!dm.ChargerExtourne()) {
        std::printf("loading refused: %s\n", dm.Message().toUtf8().constData());
        return 1;
    }
    const double chargement = Secondes(t);
    t.restart();
    dm.Enregistrer();
    const double enregistrement = Secondes(t);
    t.restart();
    dm.Terminer();
    const double fin = Secondes(t);
    // Counted on the preparation connection and not on the session's, after the ending has
    // committed, so the figures reflect what was really stored.
    const long long mandats = db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM MANDATS_EXTOURNES"));
    const long long recettes = db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM RECETTES_EXTOURNES"));
    const long long crees = db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS")) - avant;
    const long long sansFournisseur =
        db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM MANDATS_EXTOURNES WHERE FOURNISSEUR_ID IS NULL"));
    std::printf("reversal set of 10 000 items against 20 000 suppliers: %lld mandates, %lld revenue orders, %lld "
                "suppliers created, %lld mandates without supplier\n",
                mandats, recettes, crees, sansFournisseur);
    std::printf("TIME reversal-loading-1e4 %.3f\nTIME reversal-recording-1e4 %.3f\nTIME reversal-ending-1e4 %.3f\n",
                chargement, enregistrement, fin);
    // 2 000 suppliers created means that the 4 000 mandates with new names were grouped in pairs
    // and that the 1 000 names found on revenue orders alone created none. No mandate may be left
    // without a supplier.
    return mandats == 8000 && recettes == 2000 && crees == 2000 && sansFournisseur == 0 ? 0 : 1;
}
