#pragma once
// SQL over the dBase files of one folder. Every file named "<name>.dbf" in the statement is copied
// into a table "<name>__dbf" of an in-memory SQLite database and the statement runs there: a select
// fills this dataset with its rows; any other statement changes the first file named, which is
// rewritten with its own field descriptors (only the values the statement changed are re-encoded).
// ":name" parameters are always bound, never pasted into the text.
//
//   TQueryDBF q;
//   q.SetTablePath(workFolder);
//   q.SetSQL("update trecri.dbf set deja = :deja");
//   q.ParamByName("deja").SetAsBoolean(true);
//   q.Actualiser();
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/query.h"

namespace qor::dbf {

class SqliteStatement;

class TQueryDBF : public db::Dataset {
  public:
    TQueryDBF() = default;
    ~TQueryDBF() override;

    // The statement; a change re-reads its ":name" parameters (values of names kept are kept).
    void SetSQL(const QString& sql);
    const QString& SQL() const { return sql_; }
    // The folder of the dBase files the statement names.
    void SetTablePath(const QString& folder) { tablePath_ = folder; }
    const QString& TablePath() const { return tablePath_; }

    int ParamCount() const { return static_cast<int>(params_.size()); }
    db::Param& Params(int index);
    // The parameter of that name (whatever its case); an unknown name raises db::DatasetError.
    db::Param& ParamByName(const QString& name);
    db::Param* FindParam(const QString& name);
    // Copies the values of the parameters of `other` that this statement has too.
    void AssignParams(const TQueryDBF& other);

    // Runs the statement: a select opens the dataset on its rows; another statement changes its
    // file and leaves the dataset closed.
    void Open();
    // Closes, runs the statement again and leaves the dataset closed (for update statements).
    void Actualiser();

    // Runs `statement` over the dBase files of `folder` with the parameters of `query`; a select
    // fills `query`. Errors (missing file, SQL refused, value that does not fit its field) raise
    // DbfError and leave every file as it was.
    static void ExecuterSQL(const QString& folder, const QString& statement, TQueryDBF& query);
    // A name for a temporary dBase file of `folder` that does not exist yet (random number, "_",
    // tick count, ".tmp"); after ten names taken, "erreur à la création d'un dbf temporaire".
    static QString NomDbfTemporaire(const QString& folder);

    // The ":name" parameters of a statement, in order of first appearance (quotes and comments
    // skipped).
    static std::vector<QString> ParameterNames(const QString& sql);

  private:
    QString sql_;
    QString tablePath_;
    std::vector<std::unique_ptr<db::Param>> params_;

    void bind(SqliteStatement& stmt) const;
    void fill(SqliteStatement& stmt);
};

}  // namespace qor::dbf
