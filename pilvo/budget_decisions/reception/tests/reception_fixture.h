/*
 * Turns a description of a budget, the Archive struct, into a real zip on disk. Construire writes
 * the tables through ecrire into a folder while it builds a list of names, then zips that list, so
 * a table left off it stays in the folder but not in the zip. The default rows refer to one
 * another by code, apart from a service ZZ and a heading R99 that their lists do not hold.
 * AjouterEntree works on a finished zip, so it comes after Construire.
 */
#pragma once
// Shared by the reception tests: archives of the budget preparation built here, their dBase tables
// written by platform/dbf and zipped by platform/zip, a hostile entry added by python3's zipfile.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/dbf/dbf_table.h"
#include "platform/text/currency.h"
#include "platform/zip/zip_archive.h"

namespace reception_test {

using qor::Currency;
namespace dbf = qor::dbf;
namespace zip = qor::zip;

// The parse result is dereferenced unchecked, so the text must be a valid decimal such as
// "1000.50".
inline Currency m(const char* t) { return *Currency::parseDecimal(QString::fromLatin1(t)); }

// One budget line as literals, an empty string standing for a level that is not given. The texts
// are read as Latin-1, so keep them ASCII; the QStringList rows below are read as UTF-8 and may
// hold accents.
struct Ligne {
    const char* service;
    const char* domaine;
    const char* activite;
    const char* compte;
    const char* montant;
};

// What an archive holds; each test changes what it needs.
struct Archive {
    // The first goes to PREPBUD.DBF and the second to ETABLISSEMENTS.DBF, so a test can make the
    // two tables disagree by changing just one.
    QString etablissement = QStringLiteral("0750001A"), etabliId = QStringLiteral("0750001A");
    QDate exercice = QDate(2024, 1, 1);
    // Two one-character codes in one field: "R2" is nomenclature type R with 2 decimals.
    QString type = QStringLiteral("R2"), resultatAC;
    int structure = 1;
    // The second line stops at the service, with no domain, activity or account. The two amounts
    // add up to 5000.50.
    std::vector<Ligne> depenses{{"AP", "PEDA", "13LAB", "", "1000.50"}, {"SRH", "", "", "", "4000"}};
    std::vector<Ligne> recettes{{"AP", "PEDA", "13LAB", "7067", "800"}};
    // Names must match the zipped list exactly, upper case and extension included; one that is not
    // in the list is ignored.
    QStringList sansFichiers;  // files left out
    bool serviceInconnu = true;  // FBSERV names a service PC_SERV does not hold
    QString montantSrh;           // not empty: the catering files, their amounts this one
    QString ministere, collectivite = QStringLiteral("REGION"), libelleCollectivite = QStringLiteral("ILE DE FRANCE");
    // The annex budgets of a structure 2 or 3: (ETAB_ID, ETABLI_ID, ACTICODE, ACTILIB, PATRONYME).
    std::vector<QStringList> annexes;
    QString epcp = QStringLiteral("N");
    // Has no effect while montantSrh is empty.
    bool imputationsCharges = false;  // with the catering: the imputations of its charges (SRH_IMPC.DBF)
    bool emplois = false;  // the job tables, the employers' observations in a memo
    // The procurement forecast: headings (CODE, LIBELLE, CATEGORIE), procedures (CODE, LIBELLE,
    // PREDEFINI) and lines (CODE_RUB, PROC_ACHAT, SEUIL_EPCP).
    std::vector<QStringList> rubriques{{"R01", "Fournitures de bureau", "F"}, {"R02", "Nettoyage", "S"}};
    std::vector<QStringList> procedures{{"MAPA", "Marché à procédure adaptée", "N"}};
    // R99 is missing from the headings above, so by default one forecast line names an unknown
    // heading.
    std::vector<QStringList> prevision{{"R01", "MAPA", "12000"}, {"R02", "MAPA", "30000"}, {"R99", "MAPA", "5"}};
    // The activities' list (ACTICODE, ACTILIB, ACTISUBDIV, ACTIPDEF, TYPE_UTIL, RESERVE).
    std::vector<QStringList> activites{{"13LAB", "Laboratoires", "N", "O", "", "N"}};
};

// Cells go to fields by position: a row may be shorter than the field list, its last fields then
// left unset, but never longer, as the type lookup would run past the end. No rows gives a table
// with no records.
inline void ecrire(const QString& dossier, const QString& nom, const std::vector<dbf::DbfField>& champs,
            const std::vector<QStringList>& lignes) {
    dbf::DbfTable t(champs);
    for (const QStringList& l : lignes) {
        const int r = t.AppendRecord();
        for (int i = 0; i < l.size(); ++i) {
            // The field type decides how the text is read: a date must be ISO ("2024-01-01"), a
            // number must parse as a decimal, and anything else, memo fields included, is stored
            // as text.
            if (champs[static_cast<std::size_t>(i)].type == 'D')
                t.SetDate(r, i, QDate::fromString(l[i], Qt::ISODate));
            else if (champs[static_cast<std::size_t>(i)].type == 'N')
                t.SetCurrency(r, i, *Currency::parseDecimal(l[i]));
            else
                t.SetString(r, i, l[i]);
        }
    }
    t.Save(QDir(dossier).filePath(nom));
}

// dBase field names hold at most ten characters, which SEUIL_EPCP and ACTISUBDIV already fill.
inline dbf::DbfField c(const char* n, int l = 20) { return {QString::fromLatin1(n), 'C', l, 0}; }
// The length counts the decimal point and the decimals: 15 with 2 leaves 12 places for the integer
// part and its sign.
inline dbf::DbfField n(const char* nom, int l = 15, int d = 2) { return {QString::fromLatin1(nom), 'N', l, d}; }

// Writes the archive's tables into `dossier` and zips them as `zip`.
inline void Construire(const Archive& a, const QString& dossier, const QString& zip) {
    QDir().mkpath(dossier);
    // Gives the cells in the order of the fb fields below; the last two, SERVGS and ORDRE, are the
    // same for each line.
    auto lignes = [](const std::vector<Ligne>& v) {
        std::vector<QStringList> r;
        for (const Ligne& l : v)
            r.push_back({QString::fromLatin1(l.service), QString::fromLatin1(l.domaine), QString::fromLatin1(l.activite),
                         QString::fromLatin1(l.compte), QString::fromLatin1(l.montant), QStringLiteral("G"),
                         QStringLiteral("1")});
        return r;
    };
    const std::vector<dbf::DbfField> fb{c("SERVNUM", 10), c("DOMNUM", 10), c("ACTINUM", 10), c("NCMPTE", 10),
                                        n("BUDM"),        c("SERVGS", 1),  c("ORDRE", 3)};
    ecrire(dossier, "PREPBUD.DBF", {c("ZTRETAB", 8), {QStringLiteral("ZTRANEX"), 'D', 8, 0}, c("ZTRRAUT", 1), c("ZTRTYPE", 2)},
           {{a.etablissement, a.exercice.toString(Qt::ISODate), a.resultatAC, a.type}});
    ecrire(dossier, "ETABLISSEMENTS.DBF",
           {c("ETABLI_ID", 8), n("TYPESTRUC", 1, 0), c("PATRONYME", 40), c("ADRESSE1"), c("ADRESSE2"), c("CODE_POST", 5),
            c("VILLE"), c("TELEPHONE"), c("TELECOPIE"), c("EMAIL"), c("EPCP", 1), c("NCHEFETAB"), c("NOMAGCOMP"),
            c("LIBAGCOMP"), c("TYPANNEXE", 3), c("NOMMINIST", 60), c("LIBACADEM"), c("COLLECRAT"), c("LIBCOLRAT")},
           {{a.etabliId, QString::number(a.structure), QStringLiteral("LYCEE CONDORCET RECU"), QStringLiteral("8 rue du Havre"),
             QString(), QStringLiteral("75009"), QStringLiteral("PARIS"), QString(), QString(), QString(), a.epcp,
             QStringLiteral("Mme Martin"), QStringLiteral("M. Blanc"), QStringLiteral("Agent comptable"), QStringLiteral("SRH"),
             a.ministere, QStringLiteral("PARIS"), a.collectivite, a.libelleCollectivite}});
    // With no annex budgets the table is still written and zipped, just without records. To test
    // its absence, use sansFichiers.
    ecrire(dossier, "BUD_ANNEXES.DBF", {c("ETAB_ID", 8), c("ETABLI_ID", 8), c("ACTICODE", 10), c("ACTILIB", 40), c("PATRONYME", 40)},
           a.annexes);
    ecrire(dossier, "PC_SERV.DBF", {c("SERVCODE", 10), c("SERVLIB", 40), c("SERVPDEF", 1), c("SERVGS", 1), c("SERVSTOC", 1)},
           {{"AP", "Activités pédagogiques", "O", "G", "N"}, {"SRH", "Restauration", "O", "S", "O"}});
    // Follows the default lines: AP has expenses and revenue, SRH expenses only.
    std::vector<QStringList> fbserv{{"AP", "D"}, {"AP", "R"}, {"SRH", "D"}};
    if (a.serviceInconnu) fbserv.push_back({"ZZ", "D"});
    ecrire(dossier, "FBSERV.DBF", {c("SERVNUM", 10), c("SERVDR", 1)}, fbserv);
    ecrire(dossier, "PC_DOMAINE.DBF", {c("DOMCODE", 10), c("DOMLIB", 40), c("DOMPDEF", 1), c("TYPE_UTIL", 1), c("RESERVE", 1)},
           {{"PEDA", "Pédagogie", "N", "", "N"}});
    ecrire(dossier, "PC_ACTIVITE.DBF",
           {c("ACTICODE", 10), c("ACTILIB", 40), c("ACTISUBDIV", 1), c("ACTIPDEF", 1), c("TYPE_UTIL", 1), c("RESERVE", 1)},
           a.activites);
    // 7067 is the account of the default revenue line; no default line uses 6068.
    ecrire(dossier, "PLAN.DBF", {c("NCMPTE", 10), c("LCMPTE", 30), c("RESERVE", 1)},
           {{"7067", "Participations", "N"}, {"6068", "Autres fournitures", "N"}});
    ecrire(dossier, "PLANC.DBF", {c("NCMPTE", 10), c("LCMPTE", 30), c("RESERVE", 1)}, {});
    ecrire(dossier, "FBDEP.DBF", fb, lignes(a.depenses));
    ecrire(dossier, "FBREC.DBF", fb, lignes(a.recettes));
    ecrire(dossier, "PREVISION.DBF", {c("CODE_RUB", 10), c("PROC_ACHAT", 10), n("SEUIL_EPCP")}, a.prevision);
    ecrire(dossier, "RUBRIQUE.DBF", {c("CODE", 8), c("LIBELLE", 30), c("CATEGORIE", 1)}, a.rubriques);
    ecrire(dossier, "PROCEDURES.DBF", {c("CODE", 15), c("LIBELLE", 60), c("PREDEFINI", 1)}, a.procedures);
    // These fourteen go into each archive unless sansFichiers names them. With the catering, its
    // charge imputations and the jobs all switched on, the list grows to 26 tables plus one memo
    // file.
    QStringList fichiers{"PREPBUD.DBF", "ETABLISSEMENTS.DBF", "BUD_ANNEXES.DBF", "PC_SERV.DBF", "FBSERV.DBF", "PC_DOMAINE.DBF",
                         "PC_ACTIVITE.DBF", "PLAN.DBF", "PLANC.DBF", "FBDEP.DBF", "FBREC.DBF", "PREVISION.DBF",
                         "RUBRIQUE.DBF", "PROCEDURES.DBF"};
    if (!a.montantSrh.isEmpty()) {
        const QString mt = a.montantSrh;
        ecrire(dossier, "SRH.DBF",
               {c("CHG_FCT1", 10), c("CHG_FCT2", 10), c("CHG_FCT3", 10), c("CHG_FCT4", 10), c("CHG_FCT5", 10),
                c("CHG_FCT6", 10), c("CHG_FCT7", 10), c("CALC_CNMPR", 1)},
               {{"GLOBAL", "TAUXMONT", "", "", "", "", "GLOBAL", "O"}});
        // The rows are tied by label: "Pensions" is the revenue in SRH_REC.DBF and "Eau" a charge
        // in SRH_CF.DBF, so renaming one means renaming it here too.
        ecrire(dossier, "SRH_RCF.DBF", {c("RECETTE", 40), c("CHARGE", 40), n("MONTANT"), n("TAUX", 8, 4)},
               {{"Pensions", "Eau", mt, "12.5"}});
        ecrire(dossier, "SRH_CF.DBF", {n("INDEX_CHG", 3, 0), c("LIBELLE", 40), c("TYPE_CF", 10), n("MONTANT")},
               {{"1", "Gaz", "GLOBAL", mt}, {"2", "Eau", "TAUXMONT", mt}});
        // MONTANT is the test's amount as given. Nothing here computes it from the 140 days, the
        // 300 or the price of 3.50, so they need not agree.
        ecrire(dossier, "SRH_REC.DBF",
               {c("LIBELLE", 40), c("TYPE_REC", 1), c("CREDNOU", 1), n("NBRJOURS", 4, 0), n("NBRREPASJO", 4, 0),
                n("NOMBRE", 6, 0), n("PRIXUNIT"), n("MONTANT"), c("DOMAINE", 10), c("ACTIVITE", 10), c("COMPTE_ID", 10)},
               {{"Pensions", "E", "", "140", "1", "300", "3.50", mt, "PEDA", "13LAB", "7067"}});
        ecrire(dossier, "SRH_DEP.DBF", {c("LIBELLE", 40), n("MONTANT")}, {{"Denrées", mt}});
        ecrire(dossier, "SRH_IMPD.DBF", {c("LIBELLE", 40), c("DOMAINE", 10), c("ACTIVITE", 10), n("MONTANT")},
               {{"Denrées", "PEDA", "", mt}});
        fichiers << "SRH.DBF" << "SRH_CF.DBF" << "SRH_REC.DBF" << "SRH_RCF.DBF" << "SRH_DEP.DBF" << "SRH_IMPD.DBF";
        if (a.imputationsCharges) {
            // The second row names a domain, INCONNU, that PC_DOMAINE.DBF does not hold. The
            // amounts, 40 and 60, are fixed and do not follow montantSrh.
            ecrire(dossier, "SRH_IMPC.DBF", {c("LIBELLE", 40), c("DOMAINE", 10), c("ACTIVITE", 10), n("MONTANT")},
                   {{"Eau", "PEDA", "13LAB", "40"}, {"Gaz", "INCONNU", "", "60"}});
            fichiers << "SRH_IMPC.DBF";
        }
    }
    if (a.emplois) {
        ecrire(dossier, "FONCTIONS.DBF", {c("EMPLOYEUR", 20), c("LIBELLE", 40)},
               {{"ETAT", "Enseignement"}, {"REGION", "Entretien"}});
        ecrire(dossier, "CATEGORIES.DBF", {c("FONCTION", 20), c("LIBELLE", 40), c("PREDEFINI", 1)},
               {{"Entretien", "Agent technique", "O"}});
        ecrire(dossier, "EMP_FONC.DBF", {c("FONCTION", 20), n("MONTANT")}, {{"Entretien", "18000.40"}});
        // The memo text spans two lines, with an accent and a CR LF inside. It is kept in
        // EMP_EMP.DBT, the 10 being only the width of the reference held in the record.
        ecrire(dossier, "EMP_EMP.DBF", {c("EMPLOYEUR", 20), n("MONTANT"), {QStringLiteral("OBS"), 'M', 10, 0}},
               {{"REGION", "18000.40", "Deux postes à mi-temps\r\nun contrat aidé"}});
        ecrire(dossier, "EMPLOIS.DBF", {c("FONCTION", 20), c("LIBELLE", 40), n("NOMBRE", 6, 2)},
               {{"Entretien", "Agent technique", "2.5"}});
        // The memo file needs its own entry because only listed names are zipped; naming it alone
        // in sansFichiers gives a table without its memo.
        fichiers << "FONCTIONS.DBF" << "CATEGORIES.DBF" << "EMP_FONC.DBF" << "EMP_EMP.DBF" << "EMP_EMP.DBT" << "EMPLOIS.DBF";
    }
    // Comes after the optional tables have been added, so that their names can be left out as
    // well.
    for (const QString& f : a.sansFichiers) fichiers.removeAll(f);
    zip::ZipFiles(zip, dossier, fichiers);
}

// An entry added by python3's zipfile under a name that platform/zip would never write.
inline void AjouterEntree(const QString& zip, const QString& nom, int taille) {
    // Needs python3 on the path. Mode 'a' keeps the existing entries, and zipfile stores without
    // compression by default, so the entry takes `taille` bytes in the zip as well as once
    // extracted.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'a')\nz.writestr(sys.argv[2], b'x' * "
                            "int(sys.argv[3]))\nz.close()"),
             zip, nom, QString::number(taille)});
    // Also fails when python3 could not be started. A failed ASSERT leaves only this function, so
    // the calling test goes on unless it checks for a fatal failure itself.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

}  // namespace reception_test
