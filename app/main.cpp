#include <cstdio>
int main() { std::puts("crumple"); return 0; }
