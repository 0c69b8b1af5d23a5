/*
 * Brings the test base to a known state and builds the zipped reversal sets that the tests
 * receive. The SQL helpers share one connection of their own, apart from the one each Poste opens.
 * PreparerBase wipes and reseeds the establishment under fixed ids, so tests can quote those ids
 * in their SQL. Prev builds records in memory, Deposer writes them to DBF tables and zips them
 * through TdmTransferts, and Flags unpacks such a zip to read back one column.
 */
#include "support_reversals.h"

#include <QDir>

#include "db/testing/test_database.h"
#include "framework/transfers.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/currency.h"

namespace reversals_test {

namespace {

// Opened on the first call and kept until the process ends, so successive tests reuse the same
// connection.
qor::db::Connection& connexion() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

// Each entry gives name, type, width and decimals. Deposer picks its setter from the type and
// decimals: MONTANT, with 4 decimals, is written as a currency, while MODPAI, with none, is
// written as an integer.
const std::vector<qor::dbf::DbfField>& ChampsPrev() {
    static const std::vector<qor::dbf::DbfField> c = {
        {"ETSNUM", 'C', 8, 0},  {"SERVCODE", 'C', 6, 0}, {"NCMPTE", 'C', 10, 0}, {"EXNCMPTE", 'C', 10, 0},
        {"MONTANT", 'N', 20, 4}, {"FGRSOC", 'C', 30, 0},  {"FGNUM", 'C', 5, 0},   {"FGADR1", 'C', 40, 0},
        {"FGADR2", 'C', 40, 0}, {"FGCDP", 'C', 5, 0},    {"FGVIL", 'C', 30, 0},  {"FGDOMI", 'C', 30, 0},
        {"FGRIB", 'C', 30, 0},  {"FGSEPA", 'C', 1, 0},   {"FGBIC", 'C', 11, 0},  {"FGIBAN", 'C', 34, 0},
        {"MODPAI", 'N', 4, 0},  {"FGCONT", 'C', 30, 0},  {"FGTEL", 'C', 20, 0},  {"FGFAX", 'C', 20, 0},
        {"FGLIB", 'C', 60, 0},  {"ECRCOD", 'C', 2, 0},   {"TRREF", 'C', 40, 0},  {"FANUM", 'C', 5, 0},
        {"BORD", 'C', 4, 0},    {"NORD", 'C', 5, 0},     {"DEJA", 'L', 1, 0}};
    return c;
}

}  // namespace

Poste::Poste() {
    // Set before the connection opens, so messages logged while connecting are kept too. The
    // lambda holds this Poste's address: the object must stay where it was built for as long as dm
    // may log.
    dm->SetLog([this](char l, const QString& t, const QString& g) { log.push_back({l, t, g}); });
    dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
}

void Sql(const QString& texte) {
    connexion().Execute(texte);
}
// No row and a NULL first column both give 0, so a test cannot tell them from a stored zero.
long long Entier(const QString& texte) {
    qor::db::Query q(&connexion(), texte);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsLargeInt();
}
// No row and NULL both give a null string. PreparerBase counts on it: GROUP_CONCAT over no service
// returns one row holding NULL.
QString Texte(const QString& requete) {
    qor::db::Query q(&connexion(), requete);
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}

qor::SessionContext Etablissement() {
    qor::SessionContext s = qor::SessionContext::ForEstablishment(QStringLiteral("0750047X"), QStringLiteral("0750047X"), 1);
    s.anneeExercice = 2019;
    s.dateTravail = QDate(2019, 1, 15);
    s.exerciceCourant = true;
    // Any code but "T" makes the IBAN the bank key when suppliers are matched, so the tests'
    // mandates are recognised by FGIBAN and not by FGRIB.
    s.codeMetropole = QLatin1Char('M');
    return s;
}

// Liquidations are not touched here: a test that creates some removes them itself, before this
// runs.
void PreparerBase() {
    for (const char* s : {"DELETE FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'",
                          "DELETE FROM RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'",
                          "DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750047X'"})
        Sql(QString::fromUtf8(s));
    // The establishment's budget lines go by their services' ids, read first: a statement that writes
    // budget lines may not read the services, whose counters the lines' triggers move.
    const QString services = Texte("SELECT GROUP_CONCAT(S.SERVICE_ID) FROM SERVICES S JOIN SERVICES_REFERENCES R ON "
                                   "R.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE R.ETABLISSEMENT_ID = '0750047X'");
    // Without services there are no budget lines to find. Otherwise the ids travel as one
    // comma-separated text, such as "947101,947102", which FIND_IN_SET searches.
    if (!services.isEmpty()) {
        qor::db::Query q(&connexion(), "DELETE FROM IMPUTATIONS WHERE FIND_IN_SET(SERVICE_ID, :S)");
        q.ParamByName("S").SetAsString(services);
        q.ExecSQL();
    }
    // The order matters: SERVICES rows are found through SERVICES_REFERENCES, so they go first.
    // Suppliers are removed by name, so a test's supplier needs 947 in its name to be cleared.
    // Reference accounts and payment modes are not deleted, hence the inserts that tolerate an
    // existing row; an account already there only has its UTILISATION reset.
    for (const char* s : {
             "DELETE S FROM SERVICES S JOIN SERVICES_REFERENCES R ON R.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
             "WHERE R.ETABLISSEMENT_ID = '0750047X'",
             "DELETE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = '0750047X'",
             "DELETE FROM COMPTES WHERE ETABLISSEMENT_ID = '0750047X'",
             "DELETE FROM DOMAINES WHERE ETABLISSEMENT_ID = '0750047X'",
             "DELETE FROM ACTIVITES WHERE ETABLISSEMENT_ID = '0750047X'",
             "DELETE FROM FOURNISSEURS WHERE RAISON_SOCIALE LIKE '%947%'",
             "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) VALUES "
             "(947001, '0750047X', 'A1', 'Activités', 'A'), (947002, '0750047X', 'ALO', 'Autres', 'A'), "
             "(947003, '0750047X', 'OPC', 'Opérations en capital', 'C')",
             "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (947101, 947001, 'D')",
             "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
             "(947201, '60947', 'Achats', 'D'), (947202, '70947', 'Ventes', 'R'), (947203, '47947', 'Capital', NULL), "
             "(947204, '671', 'Charges exceptionnelles', 'D'), (947205, '771', 'Produits exceptionnels', 'R') "
             "ON DUPLICATE KEY UPDATE UTILISATION = VALUES(UTILISATION)",
             "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947301, '0750047X', 'OP-N-1', "
             "'Opérations N-1')",
             "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947401, '0750047X', '0CAP-', "
             "'Charges à payer'), (947402, '0750047X', '0PAR-', 'Produits à recevoir')",
             "INSERT IGNORE INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE) VALUES "
             "(2, 'Virement', 1), (3, 'Chèque', 2)",
         })
        Sql(QString::fromUtf8(s));
}

// The user, profile and establishment are added only when absent, but the access row has its three
// restrictions set back to NULL each time, because a test may have left one on user 947.
void PreparerUtilisateur() {
    for (const char* s : {"INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID) VALUES ('0750047X')",
                          "INSERT IGNORE INTO PROFILS (PROFIL_ID) VALUES (947)",
                          "INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (947, 'LIQUIDATEUR 947')",
                          "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (947, '0750047X', 947) "
                          "ON DUPLICATE KEY UPDATE RESTRICTION_SERVICE_ID = NULL, RESTRICTION_DOMAINE_ID = NULL, "
                          "RESTRICTION_ACTIVITE_ID = NULL"})
        Sql(QString::fromUtf8(s));
}

Enregistrement Prev(const char* ecrcod, const char* ncmpte, std::map<QString, QVariant> autres) {
    Enregistrement e{{"ETSNUM", QStringLiteral("0750047X")}, {"SERVCODE", QStringLiteral("A1")},
                     {"NCMPTE", QString::fromLatin1(ncmpte)}, {"MONTANT", QStringLiteral("100")},
                     {"ECRCOD", QString::fromLatin1(ecrcod)}, {"DEJA", false}};
    // Assignment lets a given value replace a default: {"MONTANT", "250"} overrides the 100. A
    // null value blanks the field, since Deposer skips nulls.
    for (auto& [k, v] : autres) e[k] = v;
    return e;
}

// The Depot owns the temporary folders, so the zip path is valid only while the returned object
// lives.
std::unique_ptr<Depot> Deposer(Poste& poste, const Jeu& jeu) {
    auto d = std::make_unique<Depot>();
    const QDir source(d->source.path());
    {
        qor::dbf::DbfTable t({{"ETSNUM", 'C', 8, 0}, {"EXERCICE", 'N', 4, 0}, {"TREXTOUR", 'N', 4, 0}},
                             qor::dbf::DbfLevel::DBase4);
        const int r = t.AppendRecord();
        t.SetString(r, 0, jeu.etsnum);
        t.SetInteger(r, 1, jeu.exercice);
        t.SetInteger(r, 2, jeu.numero);
        t.Save(source.filePath(QStringLiteral("TREXTOUR.DBF")));
    }
    qor::dbf::DbfTable t(ChampsPrev(), qor::dbf::DbfLevel::DBase4);
    for (const Enregistrement& e : jeu.prev) {
        const int r = t.AppendRecord();
        for (const auto& [nom, valeur] : e) {
            const int f = t.FieldIndex(nom);
            // A key that is not in ChampsPrev is skipped without an error, so a misspelt name
            // leaves its field unset.
            if (f < 0 || valeur.isNull()) continue;
            switch (t.Field(f).type) {
                case 'N':
                    if (t.Field(f).decimals > 0)
                        t.SetCurrency(r, f, qor::Currency::parseDecimal(valeur.toString()).value());
                    else
                        t.SetInteger(r, f, valeur.toLongLong());
                    break;
                case 'L': t.SetBoolean(r, f, valeur.toBool()); break;
                default: t.SetString(r, f, valeur.toString());
            }
        }
    }
    t.Save(source.filePath(QStringLiteral("TRPREV.DBF")));
    qor::TdmTransferts transferts(*poste.dm, Etablissement());
    const QString destination = d->transfert.path() + QStringLiteral("/");
    transferts.ZipTransfert(d->source.path(), destination, {QStringLiteral("TRPREV.DBF"), QStringLiteral("TREXTOUR.DBF")},
                            jeu.numero, QStringLiteral("0750047X"), QStringLiteral("EXTOURNE"));
    // ZipTransfert chooses the file name, so it is read back from the folder, which is new and
    // holds nothing else. The path stays empty when no file was produced.
    const QStringList zips = QDir(destination).entryList(QDir::Files);
    d->zip = zips.isEmpty() ? QString() : QDir(destination).filePath(zips.front());
    return d;
}

// Works on an unpacked copy. Character r stands for record r, and an unset flag counts as false:
// true, unset, false gives "100". The table is declared after the folder, so it is released before
// the folder is deleted.
QString Flags(const QString& zip) {
    QTemporaryDir dossier;
    qor::TdmTransferts::DezipTransfert(dossier.path(), zip, {QStringLiteral("TRPREV.DBF"), QStringLiteral("TREXTOUR.DBF")});
    auto t = qor::dbf::DbfTable::Open(QDir(dossier.path()).filePath(QStringLiteral("TRPREV.DBF")));
    const int f = t->FieldIndex(QStringLiteral("DEJA"));
    QString s;
    for (int r = 0; r < t->RecordCount(); ++r) s += !t->IsNull(r, f) && t->AsBoolean(r, f) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

}  // namespace reversals_test
