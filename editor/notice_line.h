#pragma once

#include "scene/vector3.h"

#include <string>

// Colours of the editor's notice line: something done, and something to look at.
constexpr Vector3 NoticeDoneColour{0.5f, 1.0f, 0.5f};
constexpr Vector3 NoticeWarningColour{1.0f, 1.0f, 0.0f};

// The line under the editor overlay that says what a key did. A notice of two lines has
// the consequence on the first and the cause on the second, so that both fit the window.
class NoticeLine {
public:
    // How long a notice stays, in seconds of frames.
    static constexpr float ShowSeconds = 5.0f;

    // Shows text (a line break between its two lines) for ShowSeconds; replaces the one showing.
    void show(const std::string& text, const Vector3& colour);
    // Shows text until another notice replaces it or it is cleared.
    void showUntilReplaced(const std::string& text, const Vector3& colour);
    void clear();
    // Time passes; a timed notice goes when its time is up.
    void tick(float dt);

    bool empty() const { return shown.empty(); }
    const std::string& text() const { return shown; }
    const Vector3& colour() const { return shownColour; }
    // Draws the notice in its colour, one overlay line per line of text, the first at y;
    // y ends on the last line drawn.
    void draw(float x, float& y, float lineSpacing) const;

private:
    std::string shown;   // empty when none shows
    Vector3 shownColour; // r, g, b
    float timeLeft = 0.0f;
    bool lasting = false; // shows until replaced
};
