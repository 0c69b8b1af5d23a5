// The program that carries the test binaries' shared precompiled header: built like them (an
// executable, position-independent the way executables are), so that they can reuse it.
int main() { return 0; }
