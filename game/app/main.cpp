#include <cstdio>

// Placeholder entry until the engine object stands.
int main()
{
    std::puts("engine host");
    return 0;
}
