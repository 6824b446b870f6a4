/* The suite's version and names, for the resource scripts and for C++.
   One place: every program's version block and texts take them from here. */
#ifndef MVT_RESOURCES_VERSION_H
#define MVT_RESOURCES_VERSION_H

#define MVT_VERSION_MAJOR 2
#define MVT_VERSION_MINOR 4
#define MVT_VERSION_RELEASE 33
#define MVT_VERSION_BUILD 0
#define MVT_VERSION_TEXT "2.4.33"

#define MVT_MAKER "Quorl"
#define MVT_PRODUCT "Morvantide"
#define MVT_COPYRIGHT "Copyright (C) 2017 Quorl"

/* US English, Unicode: the one translation of every version block. */
#define MVT_VERSION_LANGUAGE 0x0409
#define MVT_VERSION_CODEPAGE 1200
#define MVT_VERSION_BLOCK_NAME "040904B0"

#if defined(__cplusplus) && !defined(RC_INVOKED)
/* The same names for the programs' own texts and captions. */
namespace suite {
inline constexpr wchar_t kProduct[] = L"" MVT_PRODUCT;
inline constexpr wchar_t kVersionText[] = L"" MVT_VERSION_TEXT;
inline constexpr int kVersionMajor = MVT_VERSION_MAJOR;
inline constexpr int kVersionMinor = MVT_VERSION_MINOR;
inline constexpr int kVersionRelease = MVT_VERSION_RELEASE;
}  // namespace suite
#endif
#endif
