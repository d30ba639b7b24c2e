/*
 * Defines the screen object pointers and the scroll request, all null or zero until start-up and
 * the loop set them.
 */
#include "app/globals.h"

TGUIObject* GUIObject[MaxGUIObjects] = {};
int32_t TotalGUIObjects = 0;
int32_t ScrollX = 0;
int32_t ScrollY = 0;
TStaticImage* LeftPanel = nullptr;
TStaticImage* RightPanel = nullptr;
TStaticImage* UpPanel = nullptr;
TStaticImage* DownPanel = nullptr;
TStaticImage* LogoPanel = nullptr;
TAnimatedImage* LeftWeapon = nullptr;
TAnimatedImage* RightWeapon = nullptr;
TButton* DoneButton = nullptr;
