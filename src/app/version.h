// The program's version, in the one place both the version resource (vexa.rc) and the
// setup program's name (scripts/dist.sh: MAJOR.MINOR-betaBETA) take it from.
#pragma once
#define VEXA_VERSION_MAJOR 1
#define VEXA_VERSION_MINOR 0
#define VEXA_VERSION_BETA 3
#define VEXA_VERSION_BUILD 20

#define VEXA_VERSION_STR2(a, b, c, d) #a "." #b "." #c "." #d
#define VEXA_VERSION_STR(a, b, c, d) VEXA_VERSION_STR2(a, b, c, d)
// "1.0.3.20"
#define VEXA_VERSION_TEXT VEXA_VERSION_STR(VEXA_VERSION_MAJOR, VEXA_VERSION_MINOR, VEXA_VERSION_BETA, VEXA_VERSION_BUILD)
