// Loads each library named on its command line by the plain search order,
// its own folder first, as a system library of a program that has not
// limited the search would. It imports no library that loads one of them.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    int missing = 0;
    for (int i = 1; i < argc; ++i) {
        if (!LoadLibraryW(argv[i])) ++missing;
    }
    return missing;
}
