#pragma once

// Ways of drawing the scene that save the renderer work. Each one leaves every picture
// as it was; tests switch them off to prove that, and the frame benchmark to weigh them.
struct RenderOptions {
    bool cullHidden = true; // what lies wholly outside the view is not handed to OpenGL
    bool skipCoveredLevels = true; // a level below the eye that the levels above it cover wholly is not drawn
    bool skipCellsUnderRoofs = true; // a cell below the eye seen only through a tile of a level above is not drawn
    bool itemDepthsFirst = true; // with the lighting programs, no tile fragment an item hides is shaded
};
