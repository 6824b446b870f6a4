// A main program of another version for setup's tests: it carries only the
// version block built beside it and does nothing.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
