#pragma once
// What the external revenues' tests share: a workstation on the test base and the annex budget
// 0750086R of exercise 2018 with its continuing-education service "FC" of revenue use, two budget
// lines (98661 on domain "STAGE", 98662 without domain) and an account 98663 without budget line.
#include <QString>
#include <memory>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/connection.h"

namespace external_test {

inline const char* const kEtab = "0750086R";

qor::db::Connection& Base();
void Sql(const QString& s);
QString Texte(const QString& s);

struct Poste {
    std::unique_ptr<qor::TdmMain> dm = std::make_unique<qor::TdmMain>();
    Poste();
};

qor::SessionContext Contexte();
// The structure above; no external document, reception or reversal order of the tests left.
void PreparerBase();

}  // namespace external_test
