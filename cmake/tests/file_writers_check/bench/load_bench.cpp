// A measuring program writes its own loads: allowed by rule.
#include <fstream>
std::ofstream load("load.txt");
