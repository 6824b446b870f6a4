// Ids of the favourites window: included by its resource script and its code.
#pragma once

#define IDD_FAVORITES 9600

#define IDC_FAV_LIST 9701
#define IDM_FAV_ADDFILE 9704
#define IDM_FAV_ADDFOLDER 9705
#define IDT_FAV_CONFLICT 9702
#define IDI_FAV_CONFLICT 9703
#define IDB_FAV_MANAGE 9706
#define IDB_FAV_SAVE 9707
#define IDB_FAV_SELECTALL 9708
#define IDB_FAV_CONTINUE 9709
#define IDB_FAV_CANCEL 9710
#define IDB_FAV_REMOVE 9711
#define IDB_FAV_ADD 9712
