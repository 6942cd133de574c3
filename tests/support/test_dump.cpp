#include "tests/support/test_machine.h"

// Stands in until the screen reader lands.
std::string svtest::TestMachine::Dump() { return std::string(); }
