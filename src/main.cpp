#include <cstdio>

// The machine and the start-up arrive with the terminal backend.
int main() {
    std::fputs("garvolk: the game is still being built\n", stderr);
    return 2;
}
