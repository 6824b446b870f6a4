// The secure-deletion dialog's template; its control ids are in SecDelete.h.
#pragma once
#define IDD_SECDELETE 640
