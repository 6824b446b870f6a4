// Native builds have no Windows UI language: the table starts in English.
#include "settings/Language.h"

std::uint16_t UserDefaultUiLanguage() { return 0; }
