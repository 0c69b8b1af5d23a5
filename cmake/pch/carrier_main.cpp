// The program that carries the test binaries' shared precompiled header: built as they are, an
// executable with the tests' options, so that its header fits them.
int main() { return 0; }
