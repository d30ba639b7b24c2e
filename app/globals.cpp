/*
 * Defines the shared screen state, starting empty: no objects, scrolling or button.
 */
#include "app/globals.h"

TGUIObject* GUIObject[MaxGUIObjects] = {};
int32_t TotalGUIObjects = 0;
int32_t ScrollX = 0;
int32_t ScrollY = 0;
TButton* DoneButton = nullptr;
