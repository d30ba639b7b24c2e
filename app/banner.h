// The winner's banner: once a side has won, its picture ("Banner <player
// name>" of the main archive) is drawn centred over the map window every
// frame, after the map window and before the cursor.
#pragma once

class TBattle;
class TResourceManager;
class TVideo;

// Loads the banner of every player of the battle (a missing picture shows
// nothing); called at start-up and when a new game begins.
void LoadBanners(TResourceManager* rm, const TBattle& battle);
// Draws the winner's banner into the back buffer, centred on the rectangle
// (x, y, w, h) and clipped to it; nothing while the game goes on.
void DrawWinnerBanner(TVideo* video, const TBattle& battle, int x, int y, int w, int h);
// Releases the loaded pictures (before the video device goes).
void ReleaseBanners(TVideo* video);
