#pragma once

namespace qor::pilvo::commitments {

// Registers with the main window the opener of the commitments list ("ActionEngagements").
void RegisterCommitmentWindows();

}  // namespace qor::pilvo::commitments
