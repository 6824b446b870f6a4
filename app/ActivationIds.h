// Ids of the passphrase activation dialog: included by its resource script
// and its code. The control ids are the ones the main program has always
// used; the channel boxes carry their letter's code ('A' = 65 ... 'H' = 72).
#pragma once

#define IDD_ACTIVATION 9100

#define IDE_ACT_PHRASE 311
#define IDT_ACT_PROMPT 312
#define IDB_ACT_OK 313
#define IDB_ACT_SHOW 314
#define IDG_ACT_CHANNELS 316
#define IDT_ACT_HEADING 320
#define IDT_ACT_HINT 321
#define IDT_ACT_LETTER_A 375
#define IDT_ACT_LETTER_B 376
#define IDT_ACT_LETTER_C 377
#define IDT_ACT_LETTER_D 378
#define IDT_ACT_LETTER_E 379
#define IDT_ACT_LETTER_F 380
#define IDT_ACT_LETTER_G 381
#define IDT_ACT_LETTER_H 382
#define IDX_ACT_BOX_A 65
#define IDX_ACT_BOX_B 66
#define IDX_ACT_BOX_C 67
#define IDX_ACT_BOX_D 68
#define IDX_ACT_BOX_E 69
#define IDX_ACT_BOX_F 70
#define IDX_ACT_BOX_G 71
#define IDX_ACT_BOX_H 72
