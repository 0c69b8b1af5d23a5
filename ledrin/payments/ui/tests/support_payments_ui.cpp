// The payments' test base, shared with the data module's tests.
#include "ledrin/payments/tests/support_payments.cpp"  // NOLINT(bugprone-suspicious-include)
