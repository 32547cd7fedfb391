/*
 * Prints a one-line notice and exits with status 0.
 */
#include <cstdio>

int main() {
    std::puts("Quillmark PDF: the viewer's windows are not built yet; the rendering core is.");
    return 0;
}
