// Carries one -Wunused-parameter warning (tests/warnings/CMakeLists.txt).
int probe(int x, int y) { return x; }
