// Ids of the initialisation program's dialogs and resources: included by
// Init.rc and the code. The agreement dialog's control numbers are the ones
// other programs of the suite know init's window by.
#pragma once
#include "platform/SingleInstanceIds.h"  // CTL_INSTANCE_NAME 1000

#define IDI_INIT 9900
#define IDD_INIT 9910
#define IDD_INIT_PHRASE 9920

// The agreement dialog.
#define IDI_INIT_ICON 1001
#define IDT_INIT_READ 1002
#define IDE_INIT_AGREEMENT 1003
#define IDT_INIT_QUESTION 1004
#define IDT_INIT_SUCCESS 1005
#define IDP_INIT_PROGRESS 1006
#define IDC_INIT_LANGUAGE 2003
#define IDB_INIT_ACCEPT 1
#define IDB_INIT_DECLINE 2

// The first-passphrase entry.
#define IDT_PHRASE_HEAD 9921
#define IDT_PHRASE_NEW 9922
#define IDE_PHRASE_NEW 9923
#define IDT_PHRASE_CONFIRM 9924
#define IDE_PHRASE_CONFIRM 9925
#define IDT_PHRASE_NOTE 9926

// Private messages and the run's timer.
#define WMAPP_INIT_SUCCESS 0x8001  // sent by the run's worker when it is through
#define IDT_INIT_RUN_TIMER 2002
