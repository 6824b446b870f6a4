// Ids of the agreement viewer and the about box: included by their
// resource script and their code.
#pragma once

#define IDD_AGREEMENT 9220
#define IDI_AGREE_ICON 6001
#define IDT_AGREE_PROMPT 6002
#define IDE_AGREE_TEXT 6004

#define IDD_ABOUT 9230
#define IDI_ABOUT_ICON 3001
#define IDT_ABOUT_LINE 3002
#define IDT_ABOUT_TITLE 3003
#define IDT_ABOUT_ENGINE 3007
#define IDB_ABOUT_DETAILS 3012
#define IDT_ABOUT_VERSIONLABEL 3013
#define IDT_ABOUT_PADLABEL 3014
#define IDT_ABOUT_PROGRAMLABEL 3015
#define IDE_ABOUT_VERSION 3016
#define IDE_ABOUT_PAD 3017
#define IDE_ABOUT_PROGRAM 3018
