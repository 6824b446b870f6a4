// Stands in for a program of the suite in the package until that program is
// built here: it carries the program's version block (and the main
// program's agreement texts) and does nothing.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
