// Ids of the end report: included by its resource script and its code.
#pragma once

#define IDD_ENDREPORT 9500
#define IDI_REPORT_ICON 9501
#define IDT_REPORT_TOTALLABEL 9502
#define IDT_REPORT_DONELABEL 9503
#define IDT_REPORT_NOTLABEL 9504
#define IDT_REPORT_STATUS 9505
#define IDT_REPORT_TOTAL 9507
#define IDT_REPORT_DONE 9508
#define IDT_REPORT_NOT 9509
#define IDC_REPORT_LIST 9510
#define IDB_REPORT_OK 9520  // the default button: Enter ends the report
#define IDM_REPORT_INFO 9530
#define IDM_REPORT_OPEN 9531
#define IDM_REPORT_PROPERTIES 9532
