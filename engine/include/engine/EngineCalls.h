// Checked engine calls: each calls its entry point, reports a negative result
// once through ReportEngineFailure and returns the entry point's result. They
// never throw; the caller decides what a failure means.
#pragma once

#include <cstdint>

// Frees a handle; a negative handle returns 0 without a call.
int EngineFreeHandle(int handle, int zero = 0);
int EngineGetFlag(int handle, int id, uint32_t mask);
// kinds: bit 2 asks for a job handle. Any failure, or kinds without bits 1,
// 2 or 4, gives -1 (reported).
int EngineGetNewHandle(int kinds);
// -10 (cancelled) and -20 (nothing to do) are returned without a report.
int EngineRunJob(void *owner, int configHandle, int jobHandle, int zero = 0);
int EngineSetInteger(int handle, int id, int value);
int EngineSetStringW(int handle, int id, const char16_t *text);
int EngineSetFlag(int handle, int id, uint32_t mask, int on);
// Sends the job's code page (-1 when negative) when the job handle is valid.
// Not checked.
void SetJobCodePage(int jobHandle, int codePage);

// Shows the failure box of the bits (one at a time; the last set wins) and
// returns 0. jobHandle >= 0 adds the job's error text to a failed run.
int ReportEngineFailure(uint32_t bits, int jobHandle);

// True when the engine's log file exists; else an information box.
bool CheckLogFileExists(const char16_t *path);

// The address behind the "contact Orvane LLC" link of failure boxes.
const char16_t *engineSupportFormAddress();
