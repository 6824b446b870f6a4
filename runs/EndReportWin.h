// The end report dialog: the rows of EndReport.h in a list with their
// icons and colours, a menu per row, and the run's figures. The template is
// runs/EndReport.rc.
#pragma once
#include <windows.h>

#include "runs/EndReport.h"
#include "ui/DialogEndWin.h"

// Returns when the user has closed the report (IDOK) or it failed.
DialogEnd ShowEndReportDialog(HWND owner, EndReportDialog& report);
