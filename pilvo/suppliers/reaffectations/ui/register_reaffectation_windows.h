#pragma once
// Opens the reaffectation windows from the main window's actions.
namespace qor::pilvo::reaffectations {

// "ActionReafEPCPSaisie" (the pending list) and "ActionReafEPCPDocs" (the documents), each captioned
// with the establishment's code.
void RegisterReaffectationWindows();

}  // namespace qor::pilvo::reaffectations
