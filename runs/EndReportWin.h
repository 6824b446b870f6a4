// The end report dialog: the rows of EndReport.h in a list with their
// icons and colours, a menu per row, and the run's figures. The template is
// runs/EndReport.rc.
#pragma once
#include <windows.h>

#include "runs/EndReport.h"

// Returns when the user has closed the report (IDOK), IDABORT after a fault.
INT_PTR ShowEndReportDialog(HWND owner, EndReportDialog& report);
