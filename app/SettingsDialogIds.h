// Ids of the settings dialog: included by its resource script and its code
// (the portable rules of SettingsDialog.h name the controls too). The
// control ids are the ones other programs of the suite and the help table
// know; the templates take their ids from the dialog's own block.
#pragma once

#define IDD_SETTINGS 9350
#define IDD_SETTINGS_SECURITY 9351
#define IDD_SETTINGS_USB 9352
#define IDD_SETTINGS_START 9353
#define IDD_SETTINGS_OTHER 9354

#define IDC_SET_TAB 8001

// Page 1, Security
#define IDX_SET_KILLENCRYPT 8002
#define IDT_SET_WIPEENCRYPT 8003
#define IDC_SET_WIPEENCRYPT 8004
#define IDX_SET_KILLDECRYPT 8005
#define IDT_SET_WIPEDECRYPT 8006
#define IDC_SET_WIPEDECRYPT 8007
#define IDX_SET_WIPEDRIVE 8008
#define IDC_SET_WIPEDRIVE 8009
#define IDX_SET_KEY128 8011
#define IDT_SET_KEYLENGTH 8013

// Page 2, USB flash drive
#define IDX_SET_ADFS 8201
#define IDX_SET_USBFAVORITES 8203
#define IDT_SET_STARTERMODE 8204
#define IDC_SET_STARTERMODE 8205

// Page 3, Start
#define IDX_SET_SPLASH 8301
#define IDX_SET_STARTWINDOW 8302
#define IDX_SET_SENDTOLINK 8303
#define IDX_SET_SENDTODELETE 8304
#define IDX_SET_DESKTOPLINK 8306
#define IDX_SET_DESKTOPDELETE 8307
#define IDT_SET_LINKLABEL 8308
#define IDE_SET_LINKLABEL 8309

// Page 4, Other
#define IDX_SET_ENDREPORT 8401
#define IDX_SET_SILENTMB 8402
#define IDC_SET_SILENTMB 8403
#define IDC_SET_LANGUAGE 8404
#define IDT_SET_LANGUAGE 8405
#define IDX_SET_TOPMOST 8406
#define IDX_SET_NOBUTTONS 8407
