// Placeholder until the game program lands.
#include <cstdio>
int main() { std::puts("stompede: the game is being built"); return 0; }
