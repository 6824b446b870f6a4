// Ids of the dialog that saves the program files: included by its resource
// script and its code. The template id is of the main program's block
// 9700-9749; the control ids are the dialog's own.
#pragma once

#define IDD_SAVEFILES 9700
#define IDC_SAVEFILES_PROGRESS 4002
#define IDT_SAVEFILES_FRAME 4010
#define IDC_SAVEFILES_LIST 4011
#define IDB_SAVEFILES_SAVEAS 4012
#define IDE_SAVEFILES_FOLDER 4013
#define IDB_SAVEFILES_CLOSE 4014
#define IDB_SAVEFILES_OK 4015
