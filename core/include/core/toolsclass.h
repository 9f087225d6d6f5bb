// Settings of the drag-and-drop tools. One instance, owned by the program
// object as `tools`.
#pragma once

#include "foundation/StrStoreW.h"

#include <cstdint>

class toolsclass {
public:
    int DefaultDragAndDropTool = 1;
    uint32_t Flags40 = 0x3fff0001; // 0x1 show the tool dialog before running a tool
    StrStoreW LastToolFile;
    StrStoreW LastValidateToolFile;
};
