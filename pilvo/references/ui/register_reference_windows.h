#pragma once
// Registers the reference lists' windows with the main window's openers, by action name.
namespace qor::pilvo::references {

void RegisterReferenceWindows();

}  // namespace qor::pilvo::references
