#include "pilvo/transfers/reversals/tests/support_reversals.cpp"
