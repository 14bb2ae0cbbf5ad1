// Carries one -Wshadow warning (tests/warnings/CMakeLists.txt).
int probe(int x) {
    int r = x;
    {
        int r = x + 1;
        x = r;
    }
    return r + x;
}
