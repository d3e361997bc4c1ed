/*
 * Holds the one program-wide encode job, whose texts all start empty.
 */
#include "encoding/EncodeJob.h"

TEncodeJob EncodeJob;
