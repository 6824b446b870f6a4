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
#endif
