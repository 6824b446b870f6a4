// Resource and control ids of the uninstaller. Included by Uninstall.rc
// and by the code.
#pragma once

#define IDD_UNINSTALL 900
#define IDI_UNINSTALL 901

#define IDC_UNINSTALL_INSTANCE 1000  // hidden label with the mutex name
#define IDC_UNINSTALL_NO 1001
#define IDC_UNINSTALL_YES 1002
#define IDC_UNINSTALL_QUESTION 1003
#define IDC_UNINSTALL_NOTICE 1004
#define IDC_UNINSTALL_CONFIRM 1011
#define IDC_UNINSTALL_ICON 1012
