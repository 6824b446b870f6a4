// Ids of the secure-deletion dialog: included by its resource script, by the
// dialog and by the deletion run that writes its progress into it.
#pragma once

#define IDD_SECDELETE 5000
#define IDB_SEC_DELETE 5001
#define IDT_SEC_PATH 5002
#define IDT_SEC_NAME 5003
#define IDT_SEC_CYCLESLABEL 5004
#define IDC_SEC_CYCLES 5005
#define IDC_SEC_BAR 5006
#define IDB_SEC_FREESPACE 5007  // "Only free space": shown for a drive only
#define IDI_SEC_ICON 5008
#define IDT_SEC_STATUS 5009
#define IDT_SEC_COUNTER 5010
#define IDT_SEC_RIGHT 5011      // stays empty
