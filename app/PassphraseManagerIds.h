// Ids of the passphrase management dialog: included by its resource script
// and its code.
#pragma once

#define IDD_PASSPHRASE_MANAGER 9101

#define IDC_MGR_CHANNELS 501
#define IDT_MGR_CHOOSE 511
#define IDT_MGR_STATUS 512
#define IDT_MGR_ENTER 513
#define IDT_MGR_CONFIRM 514
#define IDE_MGR_PHRASE 521
#define IDE_MGR_CONFIRM 522
#define IDB_MGR_NEW 531
#define IDB_MGR_CLOSE 532
#define IDB_MGR_OK 533
#define IDB_MGR_BACK 534
#define IDB_MGR_SHOW 535
