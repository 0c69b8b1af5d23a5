/*
 * Builds the database state and the dBase files that the reception tests start from, then runs a
 * reception on them. A test first calls PreparerBase to clear the tables, then CreerCompte and
 * DonnerFonction to build the accounts it needs, and fills a Jeu with rows made by hand or by
 * Ecriture. Recevoir takes it from there: Deposer has the Jeu written as files and zipped into a
 * temporary folder, and the reception opens that folder and imports it. The establishment
 * 0750002B, the year 2018 and the date 15 June 2018 are repeated as literals in several functions,
 * so they have to change together.
 */
#include "support_reception.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/program_description.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/db/query.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;

namespace reception_test {

namespace {

// googletest calls SetUp once before the first test, not before each one, so a test that makes
// another program current has to put this one back itself.
class LedrinProgram : public ::testing::Environment {
  public:
    void SetUp() override { qor::setCurrentProgram(qor::ledrin::Program()); }
};
// Registration happens during static initialisation, before main runs the tests. googletest takes
// ownership of the object, so nothing here deletes it; the variable exists just to hold the call's
// result.
[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new LedrinProgram);

using Champs = std::vector<dbf::DbfField>;
// One builder per dBase type letter. ecrireTable later picks the setter from that letter and, for
// N, from the decimals: N("fanum", 11) is written as an integer, N("montant", 20, 4) as a decimal
// amount.
dbf::DbfField C(const char* n, int l) { return {QString::fromLatin1(n), 'C', l, 0}; }
dbf::DbfField N(const char* n, int l, int d = 0) { return {QString::fromLatin1(n), 'N', l, d}; }
dbf::DbfField D(const char* n) { return {QString::fromLatin1(n), 'D', 8, 0}; }
dbf::DbfField L(const char* n) { return {QString::fromLatin1(n), 'L', 1, 0}; }

// The files' layouts, as the budget program writes them.
const Champs& champsTrecri() {
    static const Champs c{C("etsnum", 8),  C("servcode", 6),   C("ncmpte", 10),    N("montant", 20, 4), C("refecrit", 30),
                          C("faci", 1),    C("fgnum", 6),      C("fgdomi", 30),    C("fgvil", 30),      C("fgsepa", 1),
                          C("fgbic", 11),  C("fgiban", 34),    C("fgrib", 30),     C("fgrsoc", 30),     N("modpai", 4),
                          N("tripai", 4),  C("refuse", 1),     C("ecrcod", 2),     C("typDAO", 1),      C("trref", 40),
                          N("fanum", 11),  N("fghfac", 20, 4), L("deja"),          C("ftrsoc", 30),     C("ftsepa", 1),
                          C("ftbic", 11),  C("ftiban", 34),    C("ftrib", 30),     C("ftdomi", 30),     C("bord", 4),
                          C("nord", 5),    N("fantnum", 11),   C("frncert", 5),    L("depchap"),        C("ordvarec", 1),
                          C("c543", 10),   C("ee_montant", 1), C("er_montant", 1), N("ms_montant", 20, 4),
                          C("es_montant", 1), N("mf_montant", 20, 4), C("ef_montant", 1), N("ma_montant", 20, 4),
                          C("chags", 1),   C("demat", 1),      C("no_facture", 40)};
    return c;
}

// Takes the fields by value because the widths are changed below: champsTrecri returns a shared
// static, and an override made for one set must not reach the next.
void ecrireTable(const QString& chemin, Champs champs, const std::vector<Ligne>& lignes,
                 const std::map<QString, int>& largeurs = {}) {
    const QString fichier = QFileInfo(chemin).fileName();
    // The key is the file name, a colon and the field name, compared exactly, capitals included.
    // For example {"TRECRI.DBF:refecrit", 20} narrows that column from 30 to 20. A key that
    // matches nothing is silently ignored.
    for (dbf::DbfField& c : champs)
        if (const auto l = largeurs.find(fichier + QLatin1Char(':') + c.name); l != largeurs.end()) c.length = l->second;
    dbf::DbfTable t(champs);
    for (const Ligne& l : lignes) {
        const int r = t.AppendRecord();
        for (const auto& [nom, valeur] : l) {
            const int f = t.FieldIndex(nom);
            // A misspelt field name in a test's row stops the test here instead of leaving a
            // column unfilled. The check comes before the null test, so a wrong name is caught
            // even with a null value.
            if (f < 0) throw std::runtime_error("champ inconnu " + nom.toStdString());
            // A null value leaves the field as AppendRecord made it, just like a field the row
            // doesn't name.
            if (valeur.isNull()) continue;
            switch (t.Field(f).type) {
                case 'N':
                    // Amounts go through their decimal text, so rows give them as strings such as
                    // "20.5". Integers use toLongLong, which turns text that isn't a number into 0
                    // without an error.
                    if (t.Field(f).decimals > 0)
                        t.SetCurrency(r, f, Currency::parseDecimal(valeur.toString()).value());
                    else
                        t.SetInteger(r, f, valeur.toLongLong());
                    break;
                case 'D': t.SetDate(r, f, valeur.toDate()); break;
                case 'L': t.SetBoolean(r, f, valeur.toBool()); break;
                default: t.SetString(r, f, valeur.toString());
            }
        }
    }
    t.Save(chemin);
}

}  // namespace

// The flag alone varies: the year stays 2018 and the working date 15 June 2018 in both cases, so
// results don't depend on the day the tests run.
SessionContext College(bool exerciceCourant) {
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    s.exerciceCourant = exerciceCourant;
    return s;
}

// Works in two parts. The constants, agency, establishments and global year and date are set on
// the first call of the process only, so a test that changes them must restore them. The deletions
// below run on every call and leave COMPTES_CG empty, so accounts are created after this call.
void PreparerBase() {
    static bool fait = false;
    if (!fait) {
        Sql("DELETE FROM CONSTANTES");
        Sql("INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, NOMENCLATURE_VERROUILLEE, "
            "ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 'O', 'N', 2018, 2)");
        Sql("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0750001A')");
        Sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, COMPTA_GENE, "
            "COMPTA_BUD, TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'PARIS', 'O', 'O', 2), "
            "('0750002B', 2, '0750001A', 'COLLEGE VOLTAIRE', 'PARIS', 'O', 'O', 1)");
        Sql("DELETE FROM FONCTION_COMPTE WHERE FONCTION_ID IN ('PMECR', 'CPNF', 'FFNP', 'FFNPI')");
        AnneeExercice = 2018;
        DateTravail = QDate(2018, 6, 15);
        fait = true;
    }
    // Order matters: rows that refer to others go first. The account links in ETABLISSEMENTS and
    // COMPTE_LIAISON are set to NULL before COMPTES_CG is emptied, and reference accounts go after
    // the accounts using them. SERVICES is deleted before SERVICES_REFERENCES because its join
    // finds the establishment there.
    for (const char* s : {"DELETE FROM MEMOIRES_RECEPTIONNES", "DELETE FROM RECETTES_EXT_RECEPTIONNEES",
                          "DELETE FROM OPERATIONS_BUDGETAIRES", "DELETE FROM FOURNISSEURS_RECEPTIONNES",
                          "DELETE FROM TIERS_RECEPTIONNES", "DELETE FROM RECEPTIONS",
                          "DELETE FROM HABILITATIONS_REGIES_AVANCES", "DELETE FROM HABILITATIONS_REGIES",
                          "DELETE FROM COMPTES_MOUVEMENTES",
                          "UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = NULL, COMPTE_DIVERSES_DEP = NULL",
                          "UPDATE COMPTES_CG SET COMPTE_LIAISON = NULL", "DELETE FROM COMPTES_CG",
                          "DELETE FROM FONCTION_COMPTE WHERE FONCTION_ID IN ('PMECR', 'CPNF', 'FFNP', 'FFNPI')",
                          "DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID >= 990000",
                          "DELETE s FROM SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = "
                          "s.SERVICE_REFERENCE_ID WHERE r.ETABLISSEMENT_ID = '0750002B'",
                          "DELETE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = '0750002B'",
                          "UPDATE AGENCES SET DISQUETTE_BDF = 'N'"})
        Sql(QString::fromLatin1(s));
}

// With no reference account of that number and `referencer` false, the account is still created,
// with a NULL COMPTE_REFERENCE_ID.
long long CreerCompte(const QString& numero, bool referencer) {
    long long reference = Entier(QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '%1'").arg(numero));
    if (reference == 0 && referencer) {
        // Ids from 990000 up are reserved for the tests: PreparerBase deletes that range, so
        // numbering restarts at 990000 and the plan's own reference accounts below it are kept.
        reference = 990000 + Entier("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID >= 990000");
        Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (%1, '%2', 'Compte %2')")
                .arg(reference)
                .arg(numero));
    }
    // The id is 500000 plus the number of accounts of all establishments: 500000 for the first,
    // 500001 for the second. This holds as long as no account is deleted between two calls, since
    // a lower count would give an id already taken.
    const long long id = 500000 + Entier("SELECT COUNT(*) FROM COMPTES_CG");
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
                       "VALUES (%1, '0750002B', %2, '%3', 'Compte %3')")
            .arg(id)
            .arg(reference == 0 ? QStringLiteral("NULL") : QString::number(reference), numero));
    return id;
}

long long Compte(const QString& numero) {
    return Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '%1'").arg(numero));
}

// The function is attached to the reference account, so every account sharing that reference has
// it. The account must already exist: otherwise the SELECT finds no row and nothing is inserted.
// PreparerBase clears four function ids by name, so a test using another one should add it to
// those lists.
void DonnerFonction(const QString& numero, const QString& fonction) {
    Sql(QStringLiteral("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, '%2' "
                       "FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '%1'")
            .arg(numero, fonction));
}

// A file whose vector is empty is still written, with its fields and no record. `etsnum` goes into
// NUMERO.DBF alone; the other rows carry their own, so changing it makes a set whose files
// disagree. `largeurs` has no effect on NUMERO.DBF and EXERCICE.DBF.
void Jeu::Ecrire(const QString& dossier) const {
    const QDir d(dossier);
    ecrireTable(d.filePath("NUMERO.DBF"), {C("etsnum", 8), N("zetstrans", 4), D("zdate")},
                {{{"etsnum", etsnum}, {"zetstrans", numero}, {"zdate", date}}});
    ecrireTable(d.filePath("EXERCICE.DBF"), {N("zexercice", 4)}, {{{"zexercice", exercice}}});
    ecrireTable(d.filePath("TRECRI.DBF"), champsTrecri(), trecri, largeurs);
    ecrireTable(d.filePath("TRLECRI.DBF"),
                {C("etsnum", 8), N("montant", 20, 4), C("refecrit", 30), C("ecrcod", 2), N("fanum", 11), C("bord", 4),
                 C("nord", 5), N("fantnum", 11), C("depasse", 1)},
                trlecri, largeurs);
    ecrireTable(d.filePath("TRGEFO.DBF"),
                {C("etsnum", 8), C("fgnum", 6), C("fgrsoc", 30), C("fgadr1", 30), C("fgadr2", 30), C("fgcdp", 5),
                 C("fgvil", 30), C("fgcont", 30), C("fgtel", 20), D("fgdate"), N("modpai", 4), C("fgdomi", 30),
                 C("fgsepa", 1), C("fgbic", 11), C("fgiban", 34), C("fgrib", 30), C("fglib", 60), C("fgutil", 1),
                 C("fgcle", 1), C("fgfax", 20), L("fgalim"), L("fgtrans"), L("fgtiers")},
                trgefo, largeurs);
    ecrireTable(d.filePath("TRLGEFO.DBF"),
                {C("etsnum", 8), C("fgnum", 6), C("ftrsoc", 30), C("ftsepa", 1), C("ftbic", 11), C("ftiban", 34),
                 C("ftrib", 30), C("ftdomi", 30), C("ftvil", 30), N("modpai", 4), C("ftutil", 1), C("ftcle", 1)},
                trlgefo, largeurs);
    ecrireTable(d.filePath("RCMEMO.DBF"),
                {C("etsnum", 8), C("fmnum", 7), N("fmanex", 4), D("fmdate"), N("fmmont", 20, 4), C("rccl4", 7),
                 C("fcnom", 30), C("fcadr", 30), C("fcville", 30), C("fccdp", 5), C("fmcdref", 30), L("edeja"),
                 C("fmnat", 1), L("fmorc"), C("bord", 4), C("nord", 5), C("fmrefus", 1), C("fantnum", 5)},
                rcmemo, largeurs);
    // The field names are in capitals here, so a width override must be too, as in
    // "FRECEXT.DBF:REMONT".
    ecrireTable(d.filePath("FRECEXT.DBF"),
                {C("ETSNUM", 8), D("REDATE"), C("REFACTN", 13), N("REAVOIR", 11), C("RESERV", 6), C("REDOM", 6),
                 C("REACT", 9), C("RECL7", 10), C("RECL4", 10), C("REBORD", 4), C("REORDRE", 5), N("REMONT", 20, 4),
                 C("REDEB", 40), C("READR", 30), C("RECDP", 5), C("REVIL", 32), C("REEXT", 1)},
                frecext, largeurs);
}

Ligne Ecriture(const QString& code, const QString& ncmpte, std::map<QString, QVariant> autres) {
    Ligne l{{"etsnum", QStringLiteral("0750002B")}, {"ecrcod", code},           {"ncmpte", ncmpte},
            {"montant", QStringLiteral("100")},     {"servcode", QStringLiteral("A1")}};
    // Values in `autres` replace the defaults or add fields: {"montant", "250"} gives 250 instead
    // of 100, and a null QVariant leaves the field unfilled.
    for (auto& [k, v] : autres) l[k] = v;
    return l;
}

// The Depot owns its temporary folders, which are removed with it, so the caller must keep it as
// long as the zip is needed.
std::unique_ptr<Depot> Deposer(Poste& poste, const Jeu& jeu) {
    auto d = std::make_unique<Depot>();
    jeu.Ecrire(d->source.path());
    // The deposit is always made under the current-year session, even when Recevoir is then given
    // another context.
    qor::TdmTransferts transferts(*poste.dm, College());
    const QString destination = d->transfert.path() + QStringLiteral("/");
    // Named for the college and the current year whatever its files say, as a set that lies would be.
    EXPECT_TRUE(transferts.ZipTransfert(d->source.path(), destination, qor::ledrin::budget_exchange::FichiersEcritures(),
                                        jeu.numero, QStringLiteral("0750002B"), QStringLiteral("ECRIT")));
    d->zip = QDir(destination).filePath(qor::NomZipTransfert(QStringLiteral("ECRIT"), QStringLiteral("0750002B"), 2018, jeu.numero));
    return d;
}

// Keeps the Depot in the result so that its folders outlive the reception. A refusal is recorded
// as a failure but doesn't stop the run, so a test that expects one should call Deposer and
// OuvrirTransfert itself.
std::unique_ptr<Reception> Recevoir(Poste& poste, const SessionContext& ctx, const Jeu& jeu) {
    auto r = std::make_unique<Reception>();
    r->depot = Deposer(poste, jeu);
    qor::TdmReceptions receptions(*poste.dm, ctx);
    qor::ledrin::budget_exchange::TdmRecepEcritures dm(*poste.dm, ctx);
    const auto controle = dm.OuvrirTransfert(receptions, r->depot->transfert.path(), r->depot->travail.path());
    EXPECT_EQ(controle.refus, QString());
    // Must follow OuvrirTransfert on the same module, and the reception's id is read after it,
    // before the module goes out of scope.
    r->bilan = dm.Receptionner(receptions, {});
    r->id = dm.Reception();
    return r;
}

}  // namespace reception_test
