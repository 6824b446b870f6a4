// Ids of the progress dialog of a processing run: included by its resource
// script and by the code that drives it (the dialog and the work loops).
#pragma once

#define IDD_CRYPTPROGRESS 2000
#define IDI_RUN_STATUS 2001
#define IDB_RUN_ENCRYPT 2002
#define IDB_RUN_DECRYPT 2003
#define IDT_RUN_PATH 2004
#define IDT_RUN_NAME 2005
#define IDT_RUN_COUNT 2006
#define IDT_RUN_TOTAL 2007
#define IDT_RUN_CHANNEL 2008
#define IDI_RUN_ICON 2009
#define IDT_RUN_COUNTLABEL 2010
#define IDT_RUN_TOTALLABEL 2011
// The work stage's controls: hidden in the template until the run starts.
#define IDT_RUN_KEYLINE 2800
#define IDC_RUN_FILEBAR 2801
#define IDC_RUN_PHASEBAR 2802
#define IDT_RUN_COUNTER 2803
#define IDT_RUN_PHASE 2804
