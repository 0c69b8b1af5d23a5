#pragma once
// The layout engine behind Report::render(): walks the rows, breaks groups and pages, accumulates
// the variables and places every band on the pages of a Document.
#include <memory>

namespace qor::report {
class Report;
class Document;
}  // namespace qor::report

namespace qor::report::detail {

std::shared_ptr<Document> paginate(Report& report);

}  // namespace qor::report::detail
