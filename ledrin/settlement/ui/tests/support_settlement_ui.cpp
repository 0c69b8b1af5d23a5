// The settlement windows' tests work on the payments' small base: the same support, compiled here.
#include "ledrin/payments/tests/support_payments.cpp"  // NOLINT(bugprone-suspicious-include)
