// The payments' test base, shared with the data module's tests (the same support, compiled here).
#include "ledrin/payments/tests/support_payments.cpp"  // NOLINT(bugprone-suspicious-include)
