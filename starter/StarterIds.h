// Ids of the starter's dialog and resources: included by Starter.rc and
// the code. The control numbers are the ones other programs of the suite
// know the starter's window by.
#pragma once
#include "platform/SingleInstanceIds.h"  // CTL_INSTANCE_NAME 1000

#define IDI_STARTER 101
#define IDD_STARTER 1001
#define IDB_STARTER_START 1004
#define IDB_STARTER_ENCRYPT 1005
#define IDT_STARTER_HEAD 1006
#define IDT_STARTER_FOLDER 1007
#define IDC_STARTER_LIST 1008
