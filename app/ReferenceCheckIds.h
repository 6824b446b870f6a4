// Ids of the reference check: included by its resource script and its code.
#pragma once

#define IDD_REFCHECK 9200
#define IDT_REF_PROMPT 9001
#define IDE_REF_PHRASE 9002
#define IDT_REF_VERSIONLABEL 9003
#define IDT_REF_PADLABEL 9004
#define IDT_REF_SUMLABEL 9005
#define IDE_REF_VERSION 9006
#define IDE_REF_PAD 9007
#define IDE_REF_SUM 9008
#define IDB_REF_CALCULATE 9009
#define IDT_REF_NOTE 9012
