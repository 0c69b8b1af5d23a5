// The files of the entries set: their names, fields, types and widths, in the order of the set.
#include <QHash>

#include "pilvo/transfers/entries_set.h"

namespace qor::pilvo::transfers {

// Describes the set as constant data: its kind, its file names and the layout of each file. The
// writer takes a layout from ChampsFichier to build an empty table, then matches query columns to
// the field names found there, so renaming a field here also means changing the SQL aliases. The
// type letter decides how a value is converted, and the width where a text is cut. CompleterSQL
// stands apart and builds an SQL expression that pads a value.
QString TypeTransfertEcritures() {
    return QStringLiteral("ECRIT");
}

// The names serve for removing the files as well as for listing them, so a file added to the set
// must appear both here and in ChampsFichier.
const QStringList& FichiersEcritures() {
    static const QStringList fichiers = {QStringLiteral("NUMERO.DBF"), QStringLiteral("EXERCICE.DBF"),
                                         QStringLiteral("TRECRI.DBF"), QStringLiteral("TRLECRI.DBF"),
                                         QStringLiteral("TRGEFO.DBF"), QStringLiteral("TRLGEFO.DBF"),
                                         QStringLiteral("RCMEMO.DBF"), QStringLiteral("FRECEXT.DBF")};
    return fichiers;
}

namespace {

// zetstrans has four digits, which makes 9999 the highest set number it has room for.
const std::vector<TChampDBF> kNumero = {{"etsnum", 'C', 8}, {"zetstrans", 'N', 4}, {"zdate", 'D', 8}};

// The one layout without etsnum: its record carries the year alone.
const std::vector<TChampDBF> kExercice = {{"zexercice", 'N', 4}};

// fantnum is also set by code, for reimputation certificates. deja starts false in a new record
// and is what LireTransfertPrecedent reads to know whether the set was taken up. In the 20, 4
// amounts, the point and four decimals leave 20 - 1 - 4 = 15 positions for the whole part, sign
// included.
const std::vector<TChampDBF> kTrecri = {
    {"etsnum", 'C', 8},         {"servcode", 'C', 6},   {"ncmpte", 'C', 10},        {"montant", 'N', 20, 4},
    {"refecrit", 'C', 30},      {"faci", 'C', 1},       {"fgnum", 'C', 6},          {"fgdomi", 'C', 30},
    {"fgvil", 'C', 30},         {"fgsepa", 'C', 1},     {"fgbic", 'C', 11},         {"fgiban", 'C', 34},
    {"fgrib", 'C', 30},         {"fgrsoc", 'C', 30},    {"modpai", 'N', 4},         {"tripai", 'N', 4},
    {"refuse", 'C', 1},         {"ecrcod", 'C', 2},     {"typDAO", 'C', 1},         {"trref", 'C', 40},
    {"fanum", 'N', 11},         {"fghfac", 'N', 20, 4}, {"deja", 'L', 1},           {"ftrsoc", 'C', 30},
    {"ftsepa", 'C', 1},         {"ftbic", 'C', 11},     {"ftiban", 'C', 34},        {"ftrib", 'C', 30},
    {"ftdomi", 'C', 30},        {"bord", 'C', 4},       {"nord", 'C', 5},           {"fantnum", 'N', 11},
    {"frncert", 'C', 5},        {"depchap", 'L', 1},    {"ordvarec", 'C', 1},       {"c543", 'C', 10},
    {"ee_montant", 'C', 1},     {"er_montant", 'C', 1}, {"ms_montant", 'N', 20, 4}, {"es_montant", 'C', 1},
    {"mf_montant", 'N', 20, 4}, {"ef_montant", 'C', 1}, {"ma_montant", 'N', 20, 4}, {"chags", 'C', 1},
    {"demat", 'C', 1},          {"no_facture", 'C', 40}};

// Apart from depasse, the fields repeat those of TRECRI.DBF with the same types and widths; keep
// the two layouts in step.
const std::vector<TChampDBF> kTrlecri = {{"etsnum", 'C', 8}, {"montant", 'N', 20, 4}, {"refecrit", 'C', 30},
                                         {"ecrcod", 'C', 2}, {"fanum", 'N', 11},      {"bord", 'C', 4},
                                         {"nord", 'C', 5},   {"fantnum", 'N', 11},    {"depasse", 'C', 1}};

// fgnum has the same width as in TRECRI.DBF and TRLGEFO.DBF, so a supplier number is cut alike in
// the three files.
const std::vector<TChampDBF> kTrgefo = {
    {"etsnum", 'C', 8}, {"fgnum", 'C', 6},   {"fgrsoc", 'C', 30}, {"fgadr1", 'C', 30}, {"fgadr2", 'C', 30},
    {"fgcdp", 'C', 5},  {"fgvil", 'C', 30},  {"fgcont", 'C', 30}, {"fgtel", 'C', 20},  {"fgdate", 'D', 8},
    {"modpai", 'N', 4}, {"fgdomi", 'C', 30}, {"fgsepa", 'C', 1},  {"fgbic", 'C', 11},  {"fgiban", 'C', 34},
    {"fgrib", 'C', 30}, {"fglib", 'C', 60},  {"fgutil", 'C', 1},  {"fgcle", 'C', 1},   {"fgfax", 'C', 20},
    {"fgalim", 'L', 1}, {"fgtrans", 'L', 1}, {"fgtiers", 'L', 1}};

// The ft fields shared with TRECRI.DBF have the same widths there.
const std::vector<TChampDBF> kTrlgefo = {{"etsnum", 'C', 8}, {"fgnum", 'C', 6},   {"ftrsoc", 'C', 30},
                                         {"ftsepa", 'C', 1}, {"ftbic", 'C', 11},  {"ftiban", 'C', 34},
                                         {"ftrib", 'C', 30}, {"ftdomi", 'C', 30}, {"ftvil", 'C', 30},
                                         {"modpai", 'N', 4}, {"ftutil", 'C', 1},  {"ftcle", 'C', 1}};

// fantnum is text of 5 here but a number of 11 in the entries files, so the copy takes it through
// the text branch.
const std::vector<TChampDBF> kRcmemo = {{"etsnum", 'C', 8}, {"fmnum", 'C', 7},      {"fmanex", 'N', 4},
                                        {"fmdate", 'D', 8}, {"fmmont", 'N', 20, 4}, {"rccl4", 'C', 7},
                                        {"fcnom", 'C', 30}, {"fcadr", 'C', 30},     {"fcville", 'C', 30},
                                        {"fccdp", 'C', 5},  {"fmcdref", 'C', 30},   {"edeja", 'L', 1},
                                        {"fmnat", 'C', 1},  {"fmorc", 'L', 1},      {"bord", 'C', 4},
                                        {"nord", 'C', 5},   {"fmrefus", 'C', 1},    {"fantnum", 'C', 5}};

// REMONT is the only field with decimals and is copied as currency; REAVOIR, numeric without
// decimals, is copied as an integer.
const std::vector<TChampDBF> kFrecext = {{"ETSNUM", 'C', 8},   {"REDATE", 'D', 8},  {"REFACTN", 'C', 13},
                                         {"REAVOIR", 'N', 11}, {"RESERV", 'C', 6},  {"REDOM", 'C', 6},
                                         {"REACT", 'C', 9},    {"RECL7", 'C', 10},  {"RECL4", 'C', 10},
                                         {"REBORD", 'C', 4},   {"REORDRE", 'C', 5}, {"REMONT", 'N', 20, 4},
                                         {"REDEB", 'C', 40},   {"READR", 'C', 30},  {"RECDP", 'C', 5},
                                         {"REVIL", 'C', 32},   {"REEXT", 'C', 1}};

}  // namespace

// The name is put in capitals before the search, so "trecri.dbf" finds the same layout as
// "TRECRI.DBF". An unknown name gives an empty layout, not an error. The reference returned stays
// valid for the whole run, since the table only points to the constants above.
const std::vector<TChampDBF>& ChampsFichier(const QString& fichier) {
    static const QHash<QString, const std::vector<TChampDBF>*> parNom = {
        {QStringLiteral("NUMERO.DBF"), &kNumero}, {QStringLiteral("EXERCICE.DBF"), &kExercice},
        {QStringLiteral("TRECRI.DBF"), &kTrecri}, {QStringLiteral("TRLECRI.DBF"), &kTrlecri},
        {QStringLiteral("TRGEFO.DBF"), &kTrgefo}, {QStringLiteral("TRLGEFO.DBF"), &kTrlgefo},
        {QStringLiteral("RCMEMO.DBF"), &kRcmemo}, {QStringLiteral("FRECEXT.DBF"), &kFrecext}};
    static const std::vector<TChampDBF> aucun;
    const auto it = parNom.find(fichier.toUpper());
    return it == parNom.end() ? aucun : **it;
}

// The length test is needed because LPAD also shortens: LPAD('12345', 4, ' ') gives '1234'. With n
// = 4, 12 becomes two blanks and 12, while 12345 comes out whole. A null value stays null, as the
// test is then not true and the plain cast is returned. The expression is repeated in the text, so
// it should give the same value each time it is evaluated.
QString CompleterSQL(const QString& expression, int n, char remplissage) {
    const QString x = QStringLiteral("CAST(%1 AS CHAR)").arg(expression);
    return QStringLiteral("IF(CHAR_LENGTH(%1) < %2, LPAD(%1, %2, '%3'), %1)")
        .arg(x)
        .arg(n)
        .arg(QLatin1Char(remplissage));
}

}  // namespace qor::pilvo::transfers
