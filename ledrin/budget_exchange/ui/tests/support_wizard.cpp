// The wizard's tests share the reception tests' workstation, base and written sets.
#include "ledrin/budget_exchange/tests/support_reception.cpp"
