#pragma once
// The openers of the receipts' windows in Ledrin's menus: the receipts awaiting posting, the "pour
// ordre" receipts and the bank branch and town lists (the framework's).

namespace qor::ledrin::receipts {

void RegisterReceiptWindows();

}  // namespace qor::ledrin::receipts
