// Carries one -Wdangling-else warning (tests/warnings/CMakeLists.txt).
int probe(int a, int b) {
    int r = 0;
    if (a)
        if (b)
            r = 1;
        else
            r = 2;
    return r;
}
