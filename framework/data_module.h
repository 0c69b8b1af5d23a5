#pragma once
// Base of every data module: binds its queries to the program's single connection, builds the
// amount mask, and keeps the class services of the suite's vocabulary (ExecSQL, GetSQLInteger...)
// for code without a module at hand. They are thin: every statement runs through the one helper of
// platform/db (statement.h). Values always go through bound parameters; the text services are for
// constant SQL only.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace qor {

namespace dbf {
class DbfTable;
class TQueryDBF;
}  // namespace dbf

class TdmModeleModule {
public:
    TdmModeleModule();
    virtual ~TdmModeleModule();
    TdmModeleModule(const TdmModeleModule&) = delete;
    TdmModeleModule& operator=(const TdmModeleModule&) = delete;

    // The program's single connection (owned by the main data module). Null before it exists.
    static db::Connection* MainConnection();
    static void SetMainConnection(db::Connection* connection);
    static bool Connected();
    // The program's connection for the framework's objects that are not handed a main data module;
    // EQorError "Base de données non connectée" when it is not open.
    static db::Connection& RequiredConnection();

    // ---- class services ("not connected" gives the fixed result, no exception) ----
    static int GetNbDecimales();                                  // 2 when not connected
    static bool ExisteSQL(const QString& sql);                    // only SELECT statements run
    static int ExecSQL(const QString& sql);                       // -1 when not connected
    static int ExecSQLSilencieux(const QString& sql);             // -1 on any error too
    static QString FormatMontant(Currency amount);                // with the program-wide MasqueMontant
    static QString FormatMontantTexte(const QString& decimalText);
    static std::unique_ptr<QStringList> SQLVersListe(const QString& sql);  // null when not connected
    static QString GetSQLString(const QString& sql);
    static Currency GetSQLCurrency(const QString& sql);
    static int GetSQLInteger(const QString& sql);
    static std::unique_ptr<db::Query> OpenSQL(const QString& sql);  // null when not connected
    static std::unique_ptr<db::Query> CreerRequeteParam(const QString& sql, const std::vector<db::Value>& values);
    static void ReouvrirSQL(db::Query& query, const QString& sql);

    // ---- instance ----
    // Runs the creation work: connects the module's queries and builds the amount mask.
    void DataModuleCreate();
    void DataModuleDestroy();
    const QString& GetFormatMontant() const { return formatMontant_; }
    // A query owned by the module, on the main connection.
    db::Query& NewQuery(const QString& sql = QString());
    void FermerDataSets();
    void ConnecterDataSets();

    const QString& DossierDBF() const { return dossierDbf_; }
    void SetDossierDBF(const QString& folder) { dossierDbf_ = folder; }
    // A dBase query owned by the module, over the files of DossierDBF(), opened on `sql` (a select
    // fills it; another statement changes its file). Numbers are read as exact decimals, never as
    // floats. dbf::DbfError when a file is missing or the statement is refused.
    dbf::TQueryDBF& OpenQueryDBF(const QString& sql);
    // The dBase table of DossierDBF() named after `fileName` with its extension replaced by ".DBF"
    // (found whatever the letter case), read and owned by the module. dbf::DbfError when missing.
    dbf::DbfTable& OpenDBF(const QString& fileName);

protected:
    std::vector<std::unique_ptr<db::Query>> queries_;

private:
    std::vector<std::unique_ptr<dbf::TQueryDBF>> dbfQueries_;
    std::vector<std::unique_ptr<dbf::DbfTable>> dbfTables_;
    QString formatMontant_ = QStringLiteral("0.00");
    QString dossierDbf_;
};

// The module template most business modules derive from.
class TCDataModule : public TdmModeleModule {
public:
    TCDataModule();
};

}  // namespace qor
