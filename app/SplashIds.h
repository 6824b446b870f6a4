// Ids of the splash window: included by its resource script and its code.
#pragma once

#define IDD_SPLASH 9210
#define IDC_SPLASH_PICTURE 4501
