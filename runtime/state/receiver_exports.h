// The receiver access library's exports the main program binds, as the run-time state holds them.
#pragma once

#include <windows.h>

// All stdcall with an integer result.
typedef INT(WINAPI* TDoGetInfraCode)(BYTE* Buffer, INT BufSize, INT* Len);
typedef INT(WINAPI* TDoEEPROMRead)(BYTE Address, BYTE* Value);
typedef INT(WINAPI* TDoEEPROMWrite)(BYTE Address, BYTE Value);
typedef INT(WINAPI* TDoSetDataPortDirection)(BYTE Direction);
typedef INT(WINAPI* TDoSetOutDataPort)(BYTE Value);
