/*
 * Builds the two sides that a reception compares: `Jeu` turns receipts and lines held in memory
 * into the three DBF files, and `PreparerRegie` puts in the database the rows those files are
 * matched against. The sides meet only through literal values (establishment 0750002B, account
 * 4632, payment and nature codes, receivable numbers), so a value changed on one side must be
 * changed on the other. `PreparerRegie` runs before a test and `NettoyerRegie` after it. `Ecrire`
 * does not compare receipts with their lines, so a test can alter one field to write an
 * inconsistent set.
 */
#pragma once
// A cash office's REGREC set as the cash office writes it (our dBase writer), for the reception's
// tests: its receipts, their lines, the journal reference.
#include <QDate>
#include <QString>
#include <vector>

#include "ledrin/receipts/tests/support_receipts.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/currency.h"

namespace regrec_test {

using namespace receipts_test;
using qor::Currency;
namespace dbf = qor::dbf;

// The length of a numeric field is its whole width, sign and decimal point included: 19 with 3
// decimals leaves 15 places before the point.
inline dbf::DbfField C(const char* n, int l) { return {QString::fromLatin1(n), 'C', l, 0}; }
inline dbf::DbfField N(const char* n, int l, int d = 0) { return {QString::fromLatin1(n), 'N', l, d}; }
inline dbf::DbfField D(const char* n) { return {QString::fromLatin1(n), 'D', 8, 0}; }
inline dbf::DbfField L(const char* n) { return {QString::fromLatin1(n), 'L', 1, 0}; }

// Amounts are decimal text, parsed when the set is written. The `const char*` members keep only
// the pointer, so the text must outlive the set, as literals do.
struct Recu {
    int crnum;
    const char* crtot;
    const char* crcl5;
    QString crresp;
    QString etsnum = QStringLiteral("0750002B");
};
struct Ligne {
    // Ties the line to its receipt and also serves as the day of June 2018 in CRDATE, so it must
    // stay between 1 and 30.
    int crnum;
    const char* canum;
    const char* crmont;
    const char* crcl4;
    const char* crref = "";
    QString etsnum = QStringLiteral("0750002B");
    // Held on each line, apart from the set's own `c545` that the receipts take, so a single line
    // can name another cash office.
    const char* c545 = "4632";
};
struct Jeu {
    std::vector<Recu> recus;
    std::vector<Ligne> lignes;
    int exercice = 2018, numero = 1;
    const char* c545 = "4632";
    // The control total REFTRE carries; the sum of the receipts when null.
    const char* totalControle = nullptr;
    // Cells are written by position: the numbers passed to the setters follow the order of the
    // field list above them, and the two must change together.
    void Ecrire(const QString& dossier) const {
        dbf::DbfTable enc({C("ETSNUM", 8), C("C545", 10), N("CRNUM", 5), N("CRTOT", 19, 3), C("CRCL5", 7), C("CRRESP", 30),
                           L("CRBORD"), C("CRADMIS", 1), C("CRNCHEQ", 15)});
        Currency total;
        for (const Recu& r : recus) {
            const int i = enc.AppendRecord();
            enc.SetString(i, 0, r.etsnum);
            enc.SetString(i, 1, QString::fromLatin1(c545));
            enc.SetInteger(i, 2, r.crnum);
            // The parse result is dereferenced unchecked, so `crtot` must be a valid decimal; the
            // same holds for the line amounts and the control total.
            enc.SetCurrency(i, 3, *Currency::parseDecimal(QString::fromLatin1(r.crtot)));
            enc.SetString(i, 4, QString::fromLatin1(r.crcl5));
            enc.SetString(i, 5, r.crresp);
            enc.SetBoolean(i, 6, false);
            // A blank CRADMIS is a receipt not yet received; the reception marks it 'R'.
            enc.SetString(i, 7, QStringLiteral(" "));
            enc.SetString(i, 8, QStringLiteral("CH%1").arg(r.crnum));
            total += *Currency::parseDecimal(QString::fromLatin1(r.crtot));
        }
        enc.Save(dossier + QStringLiteral("/TRENC.DBF"));
        dbf::DbfTable lig({C("ETSNUM", 8), C("C545", 10), N("CRNUM", 5), C("CANUM", 13), C("CATRIM", 1), D("CRDATE"),
                           N("CRMONT", 19, 3), C("CRREF", 30), C("CRCL4", 7), C("CREXT", 1)});
        for (const Ligne& l : lignes) {
            const int i = lig.AppendRecord();
            lig.SetString(i, 0, l.etsnum);
            lig.SetString(i, 1, QString::fromLatin1(l.c545));
            lig.SetInteger(i, 2, l.crnum);
            lig.SetString(i, 3, QString::fromLatin1(l.canum));
            lig.SetString(i, 4, QStringLiteral("0"));
            lig.SetDate(i, 5, QDate(2018, 6, l.crnum));
            lig.SetCurrency(i, 6, *Currency::parseDecimal(QString::fromLatin1(l.crmont)));
            lig.SetString(i, 7, QString::fromLatin1(l.crref));
            lig.SetString(i, 8, QString::fromLatin1(l.crcl4));
            lig.SetString(i, 9, QStringLiteral("N"));
        }
        lig.Save(dossier + QStringLiteral("/TRLENC.DBF"));
        dbf::DbfTable ref({N("XTREANEX", 4), N("XTRENATP", 19, 3), N("XTRENTRE", 5), L("XTREREP")});
        const int i = ref.AppendRecord();
        ref.SetInteger(i, 0, exercice);
        // The pointer is tested, not the amount, so "0" is written as a control total of zero.
        // With null, the main set carries 110 + 30 + 20 + 185 = 345.
        ref.SetCurrency(i, 1, totalControle ? *Currency::parseDecimal(QString::fromLatin1(totalControle)) : total);
        ref.SetInteger(i, 2, numero);
        ref.SetBoolean(i, 3, false);
        ref.Save(dossier + QStringLiteral("/REFTRE.DBF"));
    }
};

// The set of the main case: receipt 12 pays 60 then 50 on a receivable with 100 left; 13 an external
// revenue; 14 an undetermined nature; 15 an unknown number, a receivable of the agency, and a first
// line over what remains followed by one that fits.
inline Jeu JeuPrincipal() {
    Jeu j;
    j.recus = {{12, "110", "CHQ", QString::fromUtf8("Hélène Dupré")},
               {13, "30", "ESP", QStringLiteral("MARTIN")},
               {14, "20", "ESP", QStringLiteral("LEROY")},
               {15, "185", "ESP", QStringLiteral("AUTRE")}};
    // On receipt 12, 60 leaves 40 of the 100, so the 50 is too much. On receipt 15, 120 exceeds
    // 100 and uses up nothing, so the 40 after it still fits. The line amounts add up to their
    // receipts' totals, for instance 10 + 15 + 120 + 40 = 185.
    j.lignes = {{12, "18CB200000010", "60", "CANT"},    {12, "18CB200000010", "50", "CANT"},
                {13, "18CB400000020", "30", "CANT"},    {14, "", "20", "INDETER", "DON FOYER"},
                {15, "18CB200009999", "10", "CANT"},    {15, "18CB200000077", "15", "CANT"},
                {15, "18CB200000030", "120", "CANT"},   {15, "18CB200000030", "40", "CANT"}};
    return j;
}

// The college's cash office of receipts held by DURAND (number 1, its account 4632), its payment
// means ESP and CHQ (CB not sent), its nature CANT, and receivables 991101 to 991103 of the college
// with 100 each (991102 an external revenue) and 991104 of the agency numbered 18CB200000077.
inline void PreparerRegie() {
    PreparerBase();
    // Clearing first lets the fixed identifiers be inserted again after a test that left its rows
    // behind. Dependent rows go before the authorisations and régisseurs they name; the 991000
    // floor spares other rows in those tables.
    for (const char* s : {"DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV",
                          "DELETE FROM MOYENS_REGLEMENT WHERE MOYEN_REGLEMENT_ID >= 991000",
                          "DELETE FROM NATURES_RECETTES WHERE NATURE_RECETTE_ID >= 991000",
                          "DELETE FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID >= 991000",
                          "DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID >= 991000",
                          "DELETE FROM REGISSEURS WHERE REGISSEUR_ID >= 991000",
                          "DELETE FROM REGIES WHERE VAVUV_ID >= 991000"})
        Sql(QString::fromLatin1(s));
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET ENCAISSEMENTS = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991001, 'DURAND')"));
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                       "REGISSEUR_ID, TRANSFERE, NUMERO) VALUES (991001, '0750002B', 'RR', 991001, 'O', 1)"));
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID) "
                       "VALUES (991001, %1)").arg(kLiaison));
    // Same name and number as the authorisation above, so the lookup by REGIES and the one by
    // authorisation both find 1.
    Sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO) VALUES (991001, '0750002B', 'DURAND', 1)"));
    // `%2` appears twice and one `arg` fills both: CHQ and CB share the bank account.
    Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, TRANSFERE) "
                       "VALUES (991001, 991001, %1, 'ESP', 'O'), (991002, 991001, %2, 'CHQ', 'O'), "
                       "(991003, 991001, %2, 'CB', 'N')").arg(kCaisse).arg(kBanque));
    Sql(QStringLiteral("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, TRANSFERE) "
                       "VALUES (991001, 991001, %1, 'CANT', 'O')").arg(kCreances));
    Creance(991101, "18CB200000010", 100, 0);
    // The account is passed only to reach the last argument, the origin "4".
    Creance(991102, "18CB400000020", 100, 0, kCreances, "4");
    Creance(991103, "18CB200000030", 100, 0);
    // The same numbering in the agency: never sought for the college's set.
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE, EXERCICE) "
                       "VALUES (991104, '18CB200000077', '2', '0750001A', 0, 2018)"));
    // With 100 on its version, this receivable would have room for the set's line of 15; only its
    // establishment keeps it from matching.
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL) "
                       "VALUES (991104, 991104, %1, 100)").arg(kCreances));
}

// The régisseur, authorisation and REGIES rows stay behind; the next `PreparerRegie` deletes them
// before inserting its own.
inline void NettoyerRegie() {
    // What holds the fixture's accounts goes before the next fixture empties them.
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV",
                          "DELETE FROM MOYENS_REGLEMENT WHERE MOYEN_REGLEMENT_ID >= 991000",
                          "DELETE FROM NATURES_RECETTES WHERE NATURE_RECETTE_ID >= 991000"})
        Sql(QString::fromLatin1(s));
}

}  // namespace regrec_test
