/*
 * Hands out the one process-wide run context, built on first use.
 */
#include "runs/ProcessRun.h"

ProcessRunContext& TheProcessRun() {
    static ProcessRunContext context;
    return context;
}
