// What the two ends of a level share: the win and the game over both take
// the on-screen controls away and cut the thrust, and both draw one centred
// message relative to view 0.
#pragma once

class CInstance;

// Every slider, digital button, vector indicator and key grid destroyed (their
// destroy events run), then thrust[0] to thrust[3] = 0.
void Level_RemoveControls(CInstance* self, CInstance* other);
// The message in the big white font, centred 1280 right of and 360 below the
// top left corner of view 0; "#" starts a new line.
void Level_DrawEndText(CInstance* self, CInstance* other, const char* text);
